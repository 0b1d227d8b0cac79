#include "platform/localisation.h"

#include <QCoreApplication>

namespace Platform {

QString localised(const QString &key, const QString &defaultText)
{
    const qsizetype dot = key.indexOf(u'.');
    const QByteArray context = key.left(qMax<qsizetype>(dot, 0)).toUtf8();
    const QByteArray name = key.mid(dot + 1).toUtf8();
    const QString text = QCoreApplication::translate(context.constData(), name.constData());
    // translate() hands the source text back when no translation has it.
    return text == QString::fromUtf8(name) ? defaultText : text;
}

} // namespace Platform
