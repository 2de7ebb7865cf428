// Icons made when they are first asked about.
#pragma once

#include <QIcon>
#include <QString>
#include <functional>

class QStyle;

namespace ui {

/// An icon that `make` builds the first time anything about it is asked (a size, a picture, a
/// paint): until then no picture is read or cut. Before that it counts as not null, as the icon
/// it stands for; after, every answer is that icon's.
QIcon DeferredIcon(std::function<QIcon()> make);

/// The style `base` (a name QStyleFactory knows) with its standard icons deferred: for a run whose
/// windows are never drawn, the pictures of the title bars and bar extensions are then never read
/// (nor the image plug-ins loaded to read them).
QStyle* StyleWithDeferredIcons(const QString& base);

}  // namespace ui
