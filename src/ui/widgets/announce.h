// Words for a screen reader that no change of focus carries: the count a
// search ends with, the order a sort leaves, a refused character.
//
// Qt 6.4's AT-SPI bridge drops QAccessible::Alert, and Orca speaks, of what
// it is not focused on, only a notification that shows. So each window has
// one notification, an accessible object without a widget whose name is the
// last announcement: announcing renames it and reports it hidden and shown
// again, which Orca speaks whatever has the focus, once the event at hand
// has been handled. An alert raises
// QAccessible::Alert on it as well, for the bridges that pass that on.
#pragma once

#include <QString>

class QObject;
class QWidget;

namespace widgets {

// Speaks the text through the notification of the window the widget is in.
void Announce(QWidget& where, const QString& text);
// The same, as an alert: something the user did was not taken.
void AnnounceAlert(QWidget& where, const QString& text);

// The notification of the window the widget is in, made on first use.
QObject& AnnouncementOf(QWidget& where);

}  // namespace widgets
