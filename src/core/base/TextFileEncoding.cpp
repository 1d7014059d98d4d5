/*
 * Chooses the GbkBytes form when DecodeTextFile reads it back unchanged, and otherwise UTF-8
 * behind a byte-order mark.
 */
#include "core/base/TextFileEncoding.h"

#include "core/base/GbkText.h"

QByteArray TextFileBytes(const QString& text)
{
    const QByteArray gbk = GbkBytes(text);
    if (DecodeTextFile(gbk) == text)
        return gbk;
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
