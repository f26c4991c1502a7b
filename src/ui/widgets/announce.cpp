#include "ui/widgets/announce.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QWidget>
#include <QWindow>

namespace widgets {

namespace {

const QString kAnnouncementName = QStringLiteral("abonix_announcement");

class AnnouncementObject : public QObject {
public:
    explicit AnnouncementObject(QWidget& window) : QObject(&window), window_(window) {
        setObjectName(kAnnouncementName);
    }
    QString text;
    bool alert = false;
    bool pending = false;
    QWidget& Window() const { return window_; }

private:
    QWidget& window_;
};

// A notification lying over its window, so that a reader that asks where
// it is finds it there.
class AnnouncementAccessible : public QAccessibleObject {
public:
    explicit AnnouncementAccessible(AnnouncementObject* announcement) : QAccessibleObject(announcement) {}

    QWindow* window() const override { return Announcement()->Window().windowHandle(); }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(&Announcement()->Window());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? Announcement()->text : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
    QRect rect() const override {
        const QWidget& w = Announcement()->Window();
        return QRect(w.mapToGlobal(QPoint(0, 0)), w.size());
    }

private:
    AnnouncementObject* Announcement() const { return static_cast<AnnouncementObject*>(object()); }
};

QAccessibleInterface* AnnouncementFactory(const QString&, QObject* object) {
    if (auto* announcement = dynamic_cast<AnnouncementObject*>(object)) return new AnnouncementAccessible(announcement);
    return nullptr;
}

AnnouncementObject& Notification(QWidget& where) {
    static const bool installed = [] {
        QAccessible::installFactory(AnnouncementFactory);
        return true;
    }();
    (void)installed;
    QWidget& window = *where.window();
    if (auto* found = window.findChild<AnnouncementObject*>(kAnnouncementName, Qt::FindDirectChildrenOnly))
        return *found;
    return *new AnnouncementObject(window);
}

void Raise(AnnouncementObject& announcement, QAccessible::Event type) {
    QAccessibleEvent event(&announcement, type);
    QAccessible::updateAccessibility(&event);
}

void Speak(AnnouncementObject& announcement) {
    announcement.pending = false;
    Raise(announcement, QAccessible::NameChanged);
    Raise(announcement, QAccessible::ObjectHide);
    Raise(announcement, QAccessible::ObjectShow);
    if (announcement.alert) Raise(announcement, QAccessible::Alert);
}

// Spoken once the handler has ended: Orca cuts short what it is saying for
// each new thing it speaks, and the handler may still move the focus (a save
// puts it back in the first field), which would drown the announcement.
// Two announcements in one handler speak the last.
void Say(QWidget& where, const QString& text, bool alert) {
    AnnouncementObject& announcement = Notification(where);
    announcement.text = text;
    announcement.alert = alert;
    if (announcement.pending) return;
    announcement.pending = true;
    QMetaObject::invokeMethod(
        &announcement, [&announcement] { Speak(announcement); }, Qt::QueuedConnection);
}

}  // namespace

void Announce(QWidget& where, const QString& text) { Say(where, text, false); }

void AnnounceAlert(QWidget& where, const QString& text) { Say(where, text, true); }

QObject& AnnouncementOf(QWidget& where) { return Notification(where); }

}  // namespace widgets
