#ifndef VELLUMAR_SHELL_PROCESSDROP_H
#define VELLUMAR_SHELL_PROCESSDROP_H

#include <QFileInfo>
#include <QString>

// oFile's name with its last extension replaced by sExt (given with or without its
// leading "."): "Movie.en.ass" gives "Movie.en.srt". A name without a "." is replaced
// whole. An empty QFileInfo stands for no file and gives the empty text.
QString NameWithExtension(const QFileInfo &oFile, const QString &sExt);

#endif // VELLUMAR_SHELL_PROCESSDROP_H
