#include "assgenerator.h"

#include <QRandomGenerator>

#include <array>

namespace AssGenerator {

namespace {

constexpr char Header[] = R"([Script Info]
; Generated for benchmarks
Title: Generated script
ScriptType: v4.00+
WrapStyle: 0
PlayResX: 1920
PlayResY: 1080
ScaledBorderAndShadow: yes

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding
Style: Default,Arial,52,&H00FFFFFF,&H000000FF,&H00000000,&H64000000,0,0,0,0,100,100,0,0,1,2.5,1,2,60,60,40,1
Style: Sign,Noto Sans CJK JP,44,&H00F0F0F0,&H000000FF,&H00202020,&H00000000,-1,0,0,0,100,100,0,0,1,2,0,8,30,30,30,1

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
)";

constexpr std::array Words = {
    "the", "and", "you", "what", "we", "never", "tomorrow", "house", "river", "again",
    "café", "naïve", "señor", "Zoë", "façade", "déjà", "über", "größe", "ça", "où",
    "東京", "日本語", "你好", "世界", "ありがとう", "字幕", "사랑", "Привет", "мир", "ελπίδα",
};
constexpr std::array Names = {"", "", "", "Anna", "Kenji", "Zoë", "李明", "Narrator"};
constexpr std::array Effects = {"", "", "", "", "", "", "Banner;5", "Scroll up;10;20;0"};
constexpr std::array Overrides = {
    "{\\i1}", "{\\i0}", "{\\b1}", "{\\pos(960,80)}", "{\\an8}", "{\\c&H00FFFF&}", "{\\fad(200,200)}", "{\\k25}",
};

void appendTime(QByteArray &out, qint64 centiseconds)
{
    const qint64 hours = centiseconds / 360000 % 10;
    const qint64 minutes = centiseconds / 6000 % 60;
    const qint64 seconds = centiseconds / 100 % 60;
    char buffer[16];
    const int length = qsnprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld.%02lld", hours, minutes, seconds,
                                 centiseconds % 100);
    out.append(buffer, length);
}

void appendText(QByteArray &out, QRandomGenerator &random)
{
    const int words = 3 + int(random.bounded(12));
    for (int i = 0; i < words; ++i) {
        const quint32 roll = random.bounded(100);
        if (i > 0) {
            if (roll < 8)
                out += "\\N";
            else if (roll < 10)
                out += "\\n";
            else if (roll < 12)
                out += "\\h";
            else if (roll < 22)
                out += ", ";
            else
                out += ' ';
        }
        if (roll >= 90)
            out += Overrides[random.bounded(quint32(Overrides.size()))];
        out += Words[random.bounded(quint32(Words.size()))];
    }
    if (random.bounded(4) == 0)
        out += random.bounded(2) ? "?" : "!";
}

} // namespace

QByteArray realisticScript(qsizetype bytes, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray out;
    out.reserve(bytes + 512);
    out += Header;
    qint64 start = 150;
    while (out.size() < bytes) {
        const bool comment = random.bounded(20) == 0;
        const qint64 end = start + 80 + random.bounded(400);
        out += comment ? "Comment: " : "Dialogue: ";
        out += random.bounded(10) == 0 ? "1," : "0,";
        appendTime(out, start);
        out += ',';
        appendTime(out, end);
        out += random.bounded(6) == 0 ? ",Sign," : ",Default,";
        out += Names[random.bounded(quint32(Names.size()))];
        out += random.bounded(3) == 0 ? ",0000,0000,0000," : ",0,0,0,";
        out += Effects[random.bounded(quint32(Effects.size()))];
        out += ',';
        appendText(out, random);
        out += '\n';
        start += 50 + random.bounded(300);
    }
    return out;
}

QByteArray hostileLine(HostileShape shape, qsizetype bytes)
{
    const QByteArray unit = shape == HostileShape::HeadsWithoutMargins
            ? QByteArray("Dialogue: 0,0:00:01.50,0:00:04.05,")
            : QByteArray("Dialogue: 0,0:00:01.50,0:00:04.05,,1,2,3");
    return unit.repeated(std::max<qsizetype>(1, bytes / unit.size())) + '\n';
}

const char *hostileShapeName(HostileShape shape)
{
    return shape == HostileShape::HeadsWithoutMargins ? "heads-without-margins" : "heads-with-margins-no-effect";
}

} // namespace AssGenerator
