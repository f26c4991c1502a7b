#include "ui/street_list.h"

#include <QLocale>

#include <algorithm>

#include "text/tel_var.h"
#include "ui/widgets/text_1251.h"

namespace ui {

QCollator StreetCollator() {
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::Russian, QLocale::Russia);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

TStreetList::TStreetList() : collator_(StreetCollator()) {}

void TStreetList::AddDos(const std::string& dosValue) {
    if (!seen_.insert(dosValue).second) return;
    Insert(text::DosToWin(dosValue));
}

void TStreetList::Insert(std::string winValue) {
    QString key = widgets::FromWin(winValue);
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), key,
                                     [&](const QString& a, const QString& b) { return collator_.compare(a, b) < 0; });
    if (at != keys_.end() && collator_.compare(*at, key) == 0) return;
    const auto index = at - keys_.begin();
    keys_.insert(at, std::move(key));
    entries_.insert(entries_.begin() + index, std::move(winValue));
}

void TStreetList::DropBlankFirst() {
    if (entries_.empty()) return;
    const std::string& first = entries_.front();
    const bool blank = std::all_of(first.begin(), first.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
    if (!blank) return;
    entries_.erase(entries_.begin());
    keys_.erase(keys_.begin());
}

}  // namespace ui
