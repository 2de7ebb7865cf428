// The stand-in sequencer: clients, ports and subscriptions in memory, behind the snd_seq_*
// functions that RtMidi's ALSA code and the port layer call. The info containers are this file's
// own, so every function that reads or writes one is defined here too (RtMidi's imports of
// libasound's sequencer functions, and those the port layer uses); libasound's MIDI event coder,
// which keeps no sequencer state, stays libasound's own.
#include "AlsaSeqStandIn.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

struct _snd_seq {
  int client = -1;
  int wake[2] = {-1, -1};  // what the program polls on: nothing ever arrives
};

struct _snd_seq_client_info {
  int client;
  char name[64];
};

struct _snd_seq_port_info {
  snd_seq_addr_t addr;
  char name[64];
  unsigned capability;
  unsigned type;
  int midiChannels;
  int timestamping;
  int timestampReal;
  int timestampQueue;
};

struct _snd_seq_port_subscribe {
  snd_seq_addr_t sender;
  snd_seq_addr_t dest;
  int timeReal;
  int timeUpdate;
};

struct _snd_seq_queue_tempo {
  unsigned tempo;
  int ppq;
};

namespace {

// snd_seq_open gives each program client the lowest free number from 128 up to 191. When all 64 of
// those numbers are taken, it fails with -ENOMEM. AddPort may use any number.
constexpr int kFirstProgramClient = 128;
constexpr int kMaxClients = 192;
// Ports added through AddPort get read, write and both subscribe capabilities, so a device port is
// listed both where the program looks for inputs and where it looks for outputs.
constexpr unsigned kDeviceCaps =
    SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE | SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned kDeviceType = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE;

// One port's entry; FillPort copies it into a port info and snd_seq_set_port_info overwrites it.
struct Port {
  std::string name;
  unsigned capability = 0;
  unsigned type = 0;
};

// ports is ordered by port number, so snd_seq_query_next_port walks a client's ports in ascending
// order.
struct Client {
  std::string name;
  bool program = false;  // opened by snd_seq_open
  std::map<int, Port> ports;
};

// Orders by client and then by port, so equal_range on a sender finds all of that port's
// subscriptions.
struct Address {
  int client;
  int port;
  bool operator<(const Address& other) const { return std::pair(client, port) < std::pair(other.client, other.port); }
};

// All shared state, for both the alsatest controls and the snd_seq functions, guarded by one
// mutex. Only functions that build a Query add to queries, take the armed action and answer with
// failure.
struct Sequencer {
  std::mutex mutex;
  std::map<int, Client> clients;
  std::multimap<Address, Address> subscriptions;  // sender -> destination
  std::map<Address, std::vector<alsatest::Message>> received;
  size_t queries = 0;
  // A negative error code that every Query-based function returns unchanged while it is nonzero;
  // FailQueries sets it.
  int failure = 0;
  size_t actionAt = 0;  // the query count after which the action runs; 0: none armed
  std::function<void()> action;
  bool actionRan = false;
  // Queue ids count up from 0 and are never handed back; snd_seq_free_queue does not return them
  // and Reset does not rewind them.
  int nextQueue = 0;
};

Sequencer& Seq() {
  // Never destroyed: RtMidi's objects of static backends may still close after main returns.
  static auto* sequencer = new Sequencer;
  return *sequencer;
}

// strncpy leaves the buffer unterminated when from has 63 or more characters, so the last byte is
// always set to zero. Longer names are cut to 63 characters.
void CopyName(char (&to)[64], const std::string& from) {
  std::strncpy(to, from.c_str(), sizeof to - 1);
  to[sizeof to - 1] = '\0';
}

// The address fields are bytes, so numbers wrap: client 300 would read back as 44.
void FillPort(snd_seq_port_info_t* info, int client, int port, const Port& p) {
  info->addr.client = static_cast<unsigned char>(client);
  info->addr.port = static_cast<unsigned char>(port);
  CopyName(info->name, p.name);
  info->capability = p.capability;
  info->type = p.type;
}

// A negative port matches every port of the client. A subscription is dropped when either its
// sender or its destination matches. erase returns the next iterator, so the loop never steps past
// an erased entry.
void DropSubscriptionsOf(Sequencer& seq, int client, int port) {
  for (auto it = seq.subscriptions.begin(); it != seq.subscriptions.end();) {
    const bool involved = (it->first.client == client && (port < 0 || it->first.port == port)) ||
                          (it->second.client == client && (port < 0 || it->second.port == port));
    it = involved ? seq.subscriptions.erase(it) : std::next(it);
  }
}

/// Counts one query under the lock; the action it releases, if any, runs after the lock is gone.
class Query {
 public:
  // The lock is held for the Query's whole lifetime, so the snd_seq function that made it reads
  // the maps in one consistent state. Example: with 5 queries counted, AfterQueries(2, f) sets
  // actionAt to 7, and the constructor of the seventh query moves f out and disarms it.
  Query() : m_lock(Seq().mutex) {
    Sequencer& seq = Seq();
    ++seq.queries;
    if (seq.actionAt != 0 && seq.queries == seq.actionAt) {
      m_action = std::move(seq.action);
      seq.actionAt = 0;
      seq.actionRan = true;
    }
  }
  // The action usually calls Plug or Unplug, which lock the same non-recursive mutex, so the lock
  // must be released first. Locals are destroyed after the return value is formed, so the change
  // is seen by the next query, not by this one.
  ~Query() {
    m_lock.unlock();
    if (m_action) m_action();
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Reads without locking again; valid only while this Query holds the lock.
  Sequencer& State() { return Seq(); }
  /// The failure that every query answers with now, 0 for none.
  int Failure() const { return Seq().failure; }

 private:
  std::unique_lock<std::mutex> m_lock;
  std::function<void()> m_action;
};

/// Messages decoded as they left the program's client (what a device would receive).
alsatest::Message Decode(const snd_seq_event_t* ev) {
  snd_midi_event_t* decoder = nullptr;
  if (snd_midi_event_new(4096, &decoder) < 0) return {};
  snd_midi_event_no_status(decoder, 1);
  unsigned char bytes[4096];
  const long size = snd_midi_event_decode(decoder, bytes, sizeof bytes, ev);
  snd_midi_event_free(decoder);
  return size > 0 ? alsatest::Message(bytes, bytes + size) : alsatest::Message{};
}

}  // namespace

namespace alsatest {

// Creates the client if it is absent and replaces any port with the same number. The program flag
// is left as it was, so Reset removes clients made here.
void AddPort(int client, const std::string& clientName, int port, const std::string& portName) {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  Client& c = seq.clients[client];
  c.name = clientName;
  c.ports[port] = Port{portName, kDeviceCaps, kDeviceType};
}

// The client's subscriptions are dropped as well, so no subscription is left naming a missing
// client.
void RemoveClient(int client) {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  seq.clients.erase(client);
  DropSubscriptionsOf(seq, client, -1);
}

// Clients opened by snd_seq_open are kept because the program still holds their handles. All other
// clients and their subscriptions go, and the counters, failure and armed action are cleared.
// nextQueue is not reset.
void Reset() {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  for (auto it = seq.clients.begin(); it != seq.clients.end();) {
    if (it->second.program) {
      ++it;
      continue;
    }
    DropSubscriptionsOf(seq, it->first, -1);
    it = seq.clients.erase(it);
  }
  seq.received.clear();
  seq.queries = 0;
  seq.failure = 0;
  seq.actionAt = 0;
  seq.action = nullptr;
  seq.actionRan = false;
}

size_t Queries() {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  return seq.queries;
}

// n counts from now and replaces any armed action. With n of 0, actionAt is set to a count already
// reached, so the action never fires; when queries is also 0, that reads as nothing armed.
void AfterQueries(size_t n, std::function<void()> action) {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  seq.actionAt = seq.queries + n;
  seq.action = std::move(action);
  seq.actionRan = false;
}

bool ActionRan() {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  return seq.actionRan;
}

// actionRan is left as it was, so ActionRan still reports a run that already happened.
void DropAction() {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  seq.actionAt = 0;
  seq.action = nullptr;
}

void FailQueries(int error) {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  seq.failure = error;
}

// Returns a copy, so later sends do not change a list the caller already holds.
std::vector<Message> Received(int client, int port) {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  auto found = seq.received.find({client, port});
  return found == seq.received.end() ? std::vector<Message>{} : found->second;
}

// Each device is one client with a single port, port 0.
void Plug(const Device& device) { AddPort(device.client, device.name, 0, device.PortName()); }

void Unplug(const Device& device) { RemoveClient(device.client); }

std::vector<Message> Received(const Device& device) { return Received(device.client, 0); }

// Returns the index of the first name that contains part, or -1 when none does.
int IndexOf(const std::vector<std::string>& names, const std::string& part) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].find(part) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

// A fixed sleep; nothing here signals that the check has actually run.
void WaitForTheNextCheck() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }

// For query = 1, 2 and so on, arms change to run after that many further queries, waits, then runs
// check. Example: if check makes 3 queries, runs 1 to 3 fire the change and run 4 does not, so the
// function returns 3. Undo runs before a failed check ends the loop, so the state is restored
// either way.
int ChangeDuringEachQueryOfACheck(const std::function<void()>& change, const std::function<void()>& undo,
                                  const std::function<bool(size_t query)>& check) {
  constexpr size_t kLimit = 10000;
  int changed = 0;
  for (size_t query = 1; query < kLimit; ++query) {
    AfterQueries(query, change);
    WaitForTheNextCheck();
    const bool good = check(query);
    if (!ActionRan()) {
      DropAction();
      return changed;
    }
    ++changed;
    undo();
    if (!good) return changed;
  }
  return changed;
}

}  // namespace alsatest

extern "C" {

// --- Clients ------------------------------------------------------------------------------------

int snd_seq_open(snd_seq_t** handle, const char*, int, int) {
  // Takes the lowest free number from 128. The pipe gives poll a real descriptor; if it fails,
  // -errno is returned and nothing is registered. The client is named "Client-N" until
  // snd_seq_set_client_name renames it.
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  int client = kFirstProgramClient;
  while (client < kMaxClients && seq.clients.count(client)) ++client;
  if (client == kMaxClients) return -ENOMEM;
  auto* opened = new _snd_seq;
  if (pipe(opened->wake) != 0) {
    delete opened;
    return -errno;
  }
  opened->client = client;
  Client& c = seq.clients[client];
  c.name = "Client-" + std::to_string(client);
  c.program = true;
  *handle = opened;
  return 0;
}

// The entry and its subscriptions are removed under the lock; the descriptors are closed after it
// is released.
int snd_seq_close(snd_seq_t* handle) {
  if (!handle) return -EINVAL;
  {
    Sequencer& seq = Seq();
    std::lock_guard<std::mutex> lock(seq.mutex);
    seq.clients.erase(handle->client);
    DropSubscriptionsOf(seq, handle->client, -1);
  }
  close(handle->wake[0]);
  close(handle->wake[1]);
  delete handle;
  return 0;
}

int snd_seq_set_client_name(snd_seq_t* handle, const char* name) {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  // operator[] recreates the entry, without the program flag, if RemoveClient already erased this
  // client.
  seq.clients[handle->client].name = name ? name : "";
  return 0;
}

int snd_seq_client_id(snd_seq_t* handle) { return handle->client; }

size_t snd_seq_client_info_sizeof(void) { return sizeof(snd_seq_client_info_t); }

// Value-initialized: client 0 and an empty name.
int snd_seq_client_info_malloc(snd_seq_client_info_t** ptr) {
  *ptr = new snd_seq_client_info_t{};
  return 0;
}

void snd_seq_client_info_free(snd_seq_client_info_t* ptr) { delete ptr; }

int snd_seq_client_info_get_client(const snd_seq_client_info_t* info) { return info->client; }

const char* snd_seq_client_info_get_name(snd_seq_client_info_t* info) { return info->name; }

void snd_seq_client_info_set_client(snd_seq_client_info_t* info, int client) { info->client = client; }

// The kernel answers a client that is not there with ENOENT.
int snd_seq_get_any_client_info(snd_seq_t*, int client, snd_seq_client_info_t* info) {
  // The Query is made before the failure check, so even a failing call is counted and can release
  // the armed action.
  Query query;
  if (query.Failure()) return query.Failure();
  auto found = query.State().clients.find(client);
  if (found == query.State().clients.end()) return -ENOENT;
  info->client = client;
  CopyName(info->name, found->second.name);
  return 0;
}

int snd_seq_query_next_client(snd_seq_t*, snd_seq_client_info_t* info) {
  Query query;
  if (query.Failure()) return query.Failure();
  // upper_bound returns the next higher client number, so a walk lists clients in ascending order.
  // A client added or removed between calls is found or skipped according to its number.
  auto next = query.State().clients.upper_bound(info->client);
  if (next == query.State().clients.end()) return -ENOENT;
  info->client = next->first;
  CopyName(info->name, next->second.name);
  return 0;
}

// --- Ports --------------------------------------------------------------------------------------

size_t snd_seq_port_info_sizeof(void) { return sizeof(snd_seq_port_info_t); }

int snd_seq_port_info_malloc(snd_seq_port_info_t** ptr) {
  *ptr = new snd_seq_port_info_t{};
  return 0;
}

void snd_seq_port_info_free(snd_seq_port_info_t* ptr) { delete ptr; }

int snd_seq_port_info_get_client(const snd_seq_port_info_t* info) { return info->addr.client; }
int snd_seq_port_info_get_port(const snd_seq_port_info_t* info) { return info->addr.port; }
const char* snd_seq_port_info_get_name(const snd_seq_port_info_t* info) { return info->name; }
unsigned int snd_seq_port_info_get_capability(const snd_seq_port_info_t* info) { return info->capability; }
unsigned int snd_seq_port_info_get_type(const snd_seq_port_info_t* info) { return info->type; }

void snd_seq_port_info_set_client(snd_seq_port_info_t* info, int client) {
  info->addr.client = static_cast<unsigned char>(client);
}
// -1 (before the first port) wraps to 255 as it does in the kernel's address byte.
void snd_seq_port_info_set_port(snd_seq_port_info_t* info, int port) {
  info->addr.port = static_cast<unsigned char>(port);
}
void snd_seq_port_info_set_name(snd_seq_port_info_t* info, const char* name) { CopyName(info->name, name ? name : ""); }
void snd_seq_port_info_set_capability(snd_seq_port_info_t* info, unsigned int capability) {
  info->capability = capability;
}
void snd_seq_port_info_set_type(snd_seq_port_info_t* info, unsigned int type) { info->type = type; }
void snd_seq_port_info_set_midi_channels(snd_seq_port_info_t* info, int channels) { info->midiChannels = channels; }
void snd_seq_port_info_set_timestamping(snd_seq_port_info_t* info, int enable) { info->timestamping = enable; }
void snd_seq_port_info_set_timestamp_real(snd_seq_port_info_t* info, int realtime) { info->timestampReal = realtime; }
void snd_seq_port_info_set_timestamp_queue(snd_seq_port_info_t* info, int queue) { info->timestampQueue = queue; }

// The kernel answers a client that is not there with ENXIO, a port that is not there with ENOENT.
int snd_seq_get_any_port_info(snd_seq_t*, int client, int port, snd_seq_port_info_t* info) {
  Query query;
  if (query.Failure()) return query.Failure();
  auto c = query.State().clients.find(client);
  if (c == query.State().clients.end()) return -ENXIO;
  auto p = c->second.ports.find(port);
  if (p == c->second.ports.end()) return -ENOENT;
  FillPort(info, client, port, p->second);
  return 0;
}

int snd_seq_get_port_info(snd_seq_t* handle, int port, snd_seq_port_info_t* info) {
  return snd_seq_get_any_port_info(handle, handle->client, port, info);
}

// A port address byte of 255 asks for the first port.
int snd_seq_query_next_port(snd_seq_t*, snd_seq_port_info_t* info) {
  Query query;
  if (query.Failure()) return query.Failure();
  auto c = query.State().clients.find(info->addr.client);
  if (c == query.State().clients.end()) return -ENXIO;
  // The byte 255 becomes -1, so upper_bound starts the walk at port 0.
  const int after = info->addr.port == 255 ? -1 : info->addr.port;
  auto next = c->second.ports.upper_bound(after);
  if (next == c->second.ports.end()) return -ENOENT;
  FillPort(info, c->first, next->first, next->second);
  return 0;
}

// Like every function here that changes ports or subscriptions, it is not counted as a query and
// ignores FailQueries.
int snd_seq_set_port_info(snd_seq_t* handle, int port, snd_seq_port_info_t* info) {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  auto& ports = seq.clients[handle->client].ports;
  auto found = ports.find(port);
  if (found == ports.end()) return -ENOENT;
  found->second = Port{info->name, info->capability, info->type};
  return 0;
}

// Takes the lowest free port number of the handle's client and writes the new address back into
// info.
int snd_seq_create_port(snd_seq_t* handle, snd_seq_port_info_t* info) {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  auto& ports = seq.clients[handle->client].ports;
  int port = 0;
  while (ports.count(port)) ++port;
  ports[port] = Port{info->name, info->capability, info->type};
  info->addr.client = static_cast<unsigned char>(handle->client);
  info->addr.port = static_cast<unsigned char>(port);
  return 0;
}

// Returns the new port number, or the negative error from snd_seq_create_port.
int snd_seq_create_simple_port(snd_seq_t* handle, const char* name, unsigned int caps, unsigned int type) {
  snd_seq_port_info_t info{};
  CopyName(info.name, name ? name : "");
  info.capability = caps;
  info.type = type;
  const int result = snd_seq_create_port(handle, &info);
  return result < 0 ? result : info.addr.port;
}

int snd_seq_delete_port(snd_seq_t* handle, int port) {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  // Returns -ENOENT when the port does not exist; otherwise its subscriptions are dropped too.
  if (seq.clients[handle->client].ports.erase(port) == 0) return -ENOENT;
  DropSubscriptionsOf(seq, handle->client, port);
  return 0;
}

// --- Subscriptions ------------------------------------------------------------------------------

int snd_seq_port_subscribe_malloc(snd_seq_port_subscribe_t** ptr) {
  *ptr = new snd_seq_port_subscribe_t{};
  return 0;
}

void snd_seq_port_subscribe_free(snd_seq_port_subscribe_t* ptr) { delete ptr; }

void snd_seq_port_subscribe_set_sender(snd_seq_port_subscribe_t* info, const snd_seq_addr_t* addr) {
  info->sender = *addr;
}
void snd_seq_port_subscribe_set_dest(snd_seq_port_subscribe_t* info, const snd_seq_addr_t* addr) { info->dest = *addr; }
void snd_seq_port_subscribe_set_time_real(snd_seq_port_subscribe_t* info, int val) { info->timeReal = val; }
void snd_seq_port_subscribe_set_time_update(snd_seq_port_subscribe_t* info, int val) { info->timeUpdate = val; }

// Both ends must exist: a missing client gives -ENXIO, a missing port -ENOENT. Duplicates are
// allowed, so subscribing twice delivers each event twice.
int snd_seq_subscribe_port(snd_seq_t*, snd_seq_port_subscribe_t* sub) {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  for (const snd_seq_addr_t& end : {sub->sender, sub->dest}) {
    auto c = seq.clients.find(end.client);
    if (c == seq.clients.end()) return -ENXIO;
    if (!c->second.ports.count(end.port)) return -ENOENT;
  }
  seq.subscriptions.emplace(Address{sub->sender.client, sub->sender.port}, Address{sub->dest.client, sub->dest.port});
  return 0;
}

// Removes only the first matching entry, so a doubled subscription needs two calls.
int snd_seq_unsubscribe_port(snd_seq_t*, snd_seq_port_subscribe_t* sub) {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  auto range = seq.subscriptions.equal_range({sub->sender.client, sub->sender.port});
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.client == sub->dest.client && it->second.port == sub->dest.port) {
      seq.subscriptions.erase(it);
      return 0;
    }
  }
  return -ENOENT;
}

// --- Events -------------------------------------------------------------------------------------

// Sent to the subscribers, an event reaches every port subscribed to its source that is still
// there; with none, it goes nowhere and the call succeeds, as the kernel's does.
int snd_seq_event_output(snd_seq_t* handle, snd_seq_event_t* ev) {
  // Decoding touches no shared state and is done before locking. A direct destination is recorded
  // without checking that it exists.
  const alsatest::Message message = Decode(ev);
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  if (ev->dest.client != SND_SEQ_ADDRESS_SUBSCRIBERS) {
    seq.received[{ev->dest.client, ev->dest.port}].push_back(message);
    return 0;
  }
  // Subscribers are looked up under the handle's own client, whatever client the event's source
  // field names.
  auto range = seq.subscriptions.equal_range({handle->client, ev->source.port});
  for (auto it = range.first; it != range.second; ++it) seq.received[it->second].push_back(message);
  return 0;
}

int snd_seq_drain_output(snd_seq_t*) { return 0; }

// Input never arrives: always no event and -EAGAIN.
int snd_seq_event_input(snd_seq_t*, snd_seq_event_t** ev) {
  *ev = nullptr;
  return -EAGAIN;
}

int snd_seq_event_input_pending(snd_seq_t*, int) { return 0; }

int snd_seq_free_event(snd_seq_event_t*) { return 0; }

int snd_seq_poll_descriptors_count(snd_seq_t*, short) { return 1; }

// Only the read end of the pipe is offered, with only POLLIN kept. The shown code never writes to
// the pipe, so its poll returns only on timeout.
int snd_seq_poll_descriptors(snd_seq_t* handle, struct pollfd* pfds, unsigned int space, short events) {
  if (space < 1) return 0;
  pfds[0].fd = handle->wake[0];
  pfds[0].events = static_cast<short>(events & POLLIN);
  pfds[0].revents = 0;
  return 1;
}

// --- Queues -------------------------------------------------------------------------------------

int snd_seq_alloc_named_queue(snd_seq_t*, const char*) {
  Sequencer& seq = Seq();
  std::lock_guard<std::mutex> lock(seq.mutex);
  return seq.nextQueue++;
}

// Queue control and tempo calls succeed without effect; the tempo setters only store their values.
int snd_seq_free_queue(snd_seq_t*, int) { return 0; }
int snd_seq_control_queue(snd_seq_t*, int, int, int, snd_seq_event_t*) { return 0; }
int snd_seq_set_queue_tempo(snd_seq_t*, int, snd_seq_queue_tempo_t*) { return 0; }
size_t snd_seq_queue_tempo_sizeof(void) { return sizeof(snd_seq_queue_tempo_t); }
void snd_seq_queue_tempo_set_tempo(snd_seq_queue_tempo_t* info, unsigned int tempo) { info->tempo = tempo; }
void snd_seq_queue_tempo_set_ppq(snd_seq_queue_tempo_t* info, int ppq) { info->ppq = ppq; }

}  // extern "C"
