#include "FuzzInput.h"

#include "core/base/ConfigIni.h"

// The bytes are a config.ini as any editor may have left it; its last line also serves as a value
// to save. Reads must never fail hard, and a saved value must read back as saved (trimmed), with
// the other keys unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = fuzz::ScratchPath(".ini");
    fuzz::WriteScratch(path, data, size);
    ConfigIni ini(path);

    const QString server = ini.ReadString(QStringLiteral("Sms"), QStringLiteral("Server"), {});
    const QString proxy = ini.ReadString(QStringLiteral("SysInfo"), QStringLiteral("ProxyServer"),
                                         QStringLiteral("-"));
    ini.ReadInteger(QStringLiteral("Sms"), QStringLiteral("index"), 1);
    ini.ReadBool(QStringLiteral("SysInfo"), QStringLiteral("Proxy"), false);
    ini.HasKey(QStringLiteral("Sms"), QStringLiteral("Type"));
    int value = 0;
    ConfigIni::ParseInteger(fuzz::Text(data, size), &value);

    // The value: the input's last line, without control characters (a line break in a value
    // cannot be kept by a line-based file).
    const QString all = fuzz::Text(data, size);
    QString saved;
    for (QChar c : all.mid(all.lastIndexOf(QLatin1Char('\n')) + 1)) {
        if (c.unicode() >= 0x20 && c != QChar(0x7F) && c != QChar::ReplacementCharacter)
            saved += c;
    }
    if (ini.WriteString(QStringLiteral("SysInfo"), QStringLiteral("UserID"), saved)) {
        const QString back = ini.ReadString(QStringLiteral("SysInfo"), QStringLiteral("UserID"), {});
        if (back != saved.trimmed()) {
            fprintf(stderr, "saved \"%s\", read back \"%s\"\n", qPrintable(saved),
                    qPrintable(back));
            abort();
        }
        FUZZ_CHECK(ini.ReadString(QStringLiteral("Sms"), QStringLiteral("Server"), {}) == server);
        FUZZ_CHECK(ini.ReadString(QStringLiteral("SysInfo"), QStringLiteral("ProxyServer"),
                                  QStringLiteral("-"))
                   == proxy);
    }
    return 0;
}
