// Texts the finder window's status line and save dialogs share.
#pragma once

#include <QFileInfo>
#include <QString>
#include <cstdint>

#include "finder_model.h"

namespace xtal::finder_texts {

// "1 crystal", "2 crystals": a count with the word that goes with it.
inline QString counted(int64_t n, const char* one, const char* more) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : more));
}

// A file's name for messages: the whole path stands above, beside its radio button.
inline QString shownName(const QString& path) {
    return QFileInfo(path).fileName();
}

// What an answer's tables answer: a channel list by its name, a channel to the hertz.
inline QString answered(const FinderAnswer& answer, const QString& channelsName) {
    const CrystalFinder& finder = *answer.finder;
    return finder.listsChannels()
               ? channelsName
               : QString::fromStdString(hertzText(finder.settings().target, answer.fs)) +
                     QStringLiteral(" MHz");
}

}  // namespace xtal::finder_texts
