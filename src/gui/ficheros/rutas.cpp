/*
 * Converts file names between the system's bytes and QString, and into text fit for messages. Both
 * conversions from bytes rest on recorrer, which splits the input into runs of valid UTF-8 and
 * single stray bytes and lets its two callbacks decide what becomes of them. The user's base
 * folders go through the same conversion, so a folder name with stray bytes is kept too.
 */
#include "rutas.h"

#include <QDir>

namespace {

// A stray byte is at least 0x80, since ASCII is valid UTF-8, so escapes fall in U+DC80 to U+DCFF:
// byte 0xE9 becomes U+DCE9.
constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at p (end excluded), 0 if none:
// no overlong form, no surrogate, nothing past U+10FFFF.
int secuencia_utf8(const unsigned char* p, const unsigned char* fin)
{
    const unsigned c = p[0];
    if (c < 0x80)
        return 1;
    int largo;
    unsigned minimo, valor;
    if ((c & 0xE0) == 0xC0) {
        largo = 2, minimo = 0x80, valor = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        largo = 3, minimo = 0x800, valor = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        largo = 4, minimo = 0x10000, valor = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end counts as invalid, and nothing is read past fin.
    if (fin - p < largo)
        return 0;
    for (int i = 1; i < largo; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        valor = (valor << 6) | (p[i] & 0x3F);
    }
    // C0 AF gives 0x2F, below the minimum of 0x80 for two bytes, and is refused; C3 A9 gives 0xE9
    // and passes.
    if (valor < minimo || valor > 0x10FFFF || (valor >= 0xD800 && valor <= 0xDFFF))
        return 0;
    return largo;
}

bool es_escape(QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; }

// Walks the bytes: valid UTF-8 runs to `texto`, every other byte to `byte`.
template <typename Texto, typename Byte>
void recorrer(const char* datos, std::size_t largo, Texto texto, Byte byte)
{
    const auto* p = reinterpret_cast<const unsigned char*>(datos);
    const auto* fin = p + largo;
    const auto* tramo = p;
    while (p < fin) {
        const int n = secuencia_utf8(p, fin);
        if (n > 0) {
            p += n;
            continue;
        }
        if (p > tramo)
            texto(reinterpret_cast<const char*>(tramo), std::size_t(p - tramo));
        // One byte is given up at a time, so a valid sequence right after it is still found.
        byte(*p++);
        tramo = p;
    }
    if (p > tramo)
        texto(reinterpret_cast<const char*>(tramo), std::size_t(p - tramo));
}

QString carpeta_xdg(const char* variable, const char* por_defecto)
{
    const QString valor = rutas_desde_bytes(qgetenv(variable));
    if (!valor.isEmpty() && QDir::isAbsolutePath(valor))
        return valor;
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(por_defecto);
}

} // namespace

QString rutas_desde_bytes(const QByteArray& bytes)
{
    QString nombre;
    recorrer(
        bytes.constData(), std::size_t(bytes.size()),
        [&](const char* t, std::size_t n) { nombre += QString::fromUtf8(t, qsizetype(n)); },
        [&](unsigned char b) { nombre += QChar(char16_t(kEscapeBase + b)); });
    return nombre;
}

QByteArray rutas_a_bytes(const QString& nombre)
{
    QByteArray bytes;
    qsizetype tramo = 0;
    // The bound includes size() so that the last run is written out too; no character is read
    // there.
    for (qsizetype i = 0; i <= nombre.size(); ++i) {
        if (i < nombre.size() && !es_escape(nombre.at(i)))
            continue;
        bytes += QStringView(nombre).mid(tramo, i - tramo).toUtf8();
        if (i < nombre.size())
            bytes += char(nombre.at(i).unicode() - kEscapeBase);
        tramo = i + 1;
    }
    return bytes;
}

QString rutas_legible(const QString& nombre)
{
    return QString::fromStdString(rutas_legible_bytes(rutas_a_sistema(nombre)));
}

std::string rutas_legible_bytes(const std::string& texto)
{
    // Byte 0xE9 is written as \xE9. A backslash already in the name is left as it is, so the
    // result is for reading and not for converting back.
    static const char kCifras[] = "0123456789ABCDEF";
    std::string legible;
    recorrer(
        texto.data(), texto.size(), [&](const char* t, std::size_t n) { legible.append(t, n); },
        [&](unsigned char b) {
            legible += "\\x";
            legible += kCifras[b >> 4];
            legible += kCifras[b & 0xF];
        });
    return legible;
}

QString rutas_datos_usuario() { return carpeta_xdg("XDG_DATA_HOME", ".local/share"); }

QString rutas_configuracion_usuario() { return carpeta_xdg("XDG_CONFIG_HOME", ".config"); }
