// The converter reports as the host service through which core code shows them.
#include "app/core/ConverterReportService.h"

#include "app/core/ConverterReports.h"

// The :: qualifier calls the free function of the same name; without it, the call would resolve to
// this member and call itself.
int ConverterReportService::ReportConvertResult(int kind, uint32_t result, uint32_t flags) {
  return ::ReportConvertResult(kind, result, flags);
}

int ConverterReportService::ReportConvertResultWithReason(int kind, uint32_t result, uint32_t flags,
                                                          const std::string& reason) {
  // The reason is passed on to the free function's detail text; the result and flags are passed
  // unchanged.
  return ::ReportConvertResult(kind, result, flags, reason);
}

int ConverterReportService::ReportConverterNotes(int kind, uint32_t flags) {
  return ::ReportConverterNotes(kind, flags);
}

int ConverterReportService::ReportConverterNotesShort(uint32_t result) {
  return ::ReportConverterNotesShort(result);
}

int ConverterReportService::ReportMobilePlaybackNotes(uint32_t status) {
  return ::ReportMobilePlaybackNotes(status);
}
