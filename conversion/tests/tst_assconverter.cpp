#include "conversion/assconverter.h"
#include "conversion/tests/plainconversion.h"
#include "testsupport/assgenerator.h"

#include <QTest>

namespace {

QByteArray withCrLf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

} // namespace

class TestAssConverter : public QObject
{
    Q_OBJECT

private slots:
    void convert_givesGoldenOutput_data();
    void convert_givesGoldenOutput();
    void convert_keepsLegacyBytes_data();
    void convert_keepsLegacyBytes();
    void convert_keepsCuesAfterHostileLines_data();
    void convert_keepsCuesAfterHostileLines();
    void convert_matchesPlainPattern_data();
    void convert_matchesPlainPattern();
};

void TestAssConverter::convert_givesGoldenOutput_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("srt");

    // whole texts
    QTest::newRow("empty text") << QByteArray() << QByteArray();
    QTest::newRow("worked example") << QByteArray(R"([Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
Dialogue: 0,0:00:01.50,0:00:04.05,Default,,0,0,0,,Hello\Nworld
Comment: 0,0:00:04.05,0:00:05.00,Default,,0,0,0,,not shown
Dialogue: 0,0:00:05.00,0:00:07.25,Default,,0,0,0,,{\i1}One, two{\i0}\Nthree\Nfour
)") << QByteArray(R"(1
00:00:01,500 --> 00:00:04,050
Hello
world

2
00:00:05,000 --> 00:00:07,250
{\i1}One, two{\i0}
three
four
)");
    QTest::newRow("one line, no final line end")
            << QByteArray(R"(Dialogue: 0,0:00:01.50,0:00:04.05,Default,,0,0,0,,Hello)")
            << QByteArray("1\n00:00:01,500 --> 00:00:04,050\nHello\n");
    QTest::newRow("three hard breaks, soft break kept")
            << QByteArray(R"(Dialogue: 0,0:00:01.50,0:00:04.05,Default,,0,0,0,,a\Nb\Nc\Nd\ne\h)")
            << QByteArray("1\n00:00:01,500 --> 00:00:04,050\na\nb\nc\nd\\ne\\h\n");
    QTest::newRow("empty text between cues") << QByteArray(R"(Dialogue: 0,0:00:01.50,0:00:04.05,Default,,0,0,0,,
Dialogue: 0,0:00:05.00,0:00:06.00,Default,,0,0,0,,next
)") << QByteArray("1\n00:00:01,500 --> 00:00:04,050\n\n\n2\n00:00:05,000 --> 00:00:06,000\nnext\n");
    QTest::newRow("other lines use no number") << QByteArray(R"(Title: x
dialogue: 0,0:00:01.50,0:00:04.05,Default,,0,0,0,,lower case
Dialogue:0,0:00:01.50,0:00:04.05,Default,,0,0,0,,no blank
Dialogue: 0,0:00:02.00,0:00:03.00,Default,,0,0,0,,first
Comment: 0,0:00:01.50,0:00:04.05,Default,,0,0,0,,comment
Dialogue: 0,0:00:04.00,0:00:03.00,Default,,0,0,0,,second, ends before it starts
)") << QByteArray(R"(1
00:00:02,000 --> 00:00:03,000
first

2
00:00:04,000 --> 00:00:03,000
second, ends before it starts
)");

    // single event lines
    QTest::newRow("older layout") << QByteArray("Dialogue: Marked=0,0:00:01.50,0:00:04.05,Default,,0000,0000,0000,,Text")
                                  << QByteArray();
    QTest::newRow("ten hours") << QByteArray("Dialogue: 0,10:00:01.50,10:00:04.05,Default,,0,0,0,,Text") << QByteArray();
    QTest::newRow("two-digit hours") << QByteArray("Dialogue: 0,00:00:01.50,0:00:04.05,Default,,0,0,0,,Text") << QByteArray();
    QTest::newRow("one hundredths digit") << QByteArray("Dialogue: 0,0:00:01.5,0:00:04.05,Default,,0,0,0,,Text") << QByteArray();
    QTest::newRow("three hundredths digits") << QByteArray("Dialogue: 0,0:00:01.500,0:00:04.05,Default,,0,0,0,,Text") << QByteArray();
    QTest::newRow("negative margin") << QByteArray("Dialogue: 0,0:00:01.50,0:00:04.05,Default,,-5,0,0,,Text") << QByteArray();
    QTest::newRow("empty margin") << QByteArray("Dialogue: 0,0:00:01.50,0:00:04.05,Default,,,0,0,,Text") << QByteArray();
    QTest::newRow("non-ASCII digits") << QByteArray("Dialogue: 0,\xd9\xa0:00:01.50,0:00:04.05,Default,,0,0,0,,Text") << QByteArray();
    QTest::newRow("blanks before text") << QByteArray("Dialogue: 0,0:00:01.50,0:00:04.05,Default,,0,0,0,,  Text")
                                        << QByteArray("1\n00:00:01,500 --> 00:00:04,050\n  Text\n");
    QTest::newRow("effect with semicolons") << QByteArray("Dialogue: 0,0:00:01.50,0:00:04.05,Default,,0,0,0,Banner;5,a, b")
                                            << QByteArray("1\n00:00:01,500 --> 00:00:04,050\na, b\n");
    QTest::newRow("digit name shifts fields") << QByteArray("Dialogue: 0,0:00:01.50,0:00:04.05,Default,5,0,0,0,,Text")
                                              << QByteArray("1\n00:00:01,500 --> 00:00:04,050\n,Text\n");
    QTest::newRow("bad margins, later digit runs") << QByteArray("Dialogue: 0,0:00:01.50,0:00:04.05,Default,,-5,0,0,,a,1,2,3,x,y")
                                                   << QByteArray("1\n00:00:01,500 --> 00:00:04,050\ny\n");
    QTest::newRow("head after other characters") << QByteArray("  xDialogue: 12,0:00:01.50,0:00:04.05,Default,,0,0,0,,Text")
                                                 << QByteArray("1\n00:00:01,500 --> 00:00:04,050\nText\n");
    QTest::newRow("second head in the line") << QByteArray("Dialogue: 0,0:00:01.50,Dialogue: 0,0:00:02.00,0:00:03.00,S,,0,0,0,,T")
                                             << QByteArray("1\n00:00:02,000 --> 00:00:03,000\nT\n");
    QTest::newRow("minutes and seconds above 59") << QByteArray("Dialogue: 0,0:75:99.99,0:99:60.00,Default,,0,0,0,,Text")
                                                  << QByteArray("1\n00:75:99,990 --> 00:99:60,000\nText\n");

    // the character between seconds and hundredths
    QTest::newRow("comma before hundredths") << QByteArray("Dialogue: 0,0:00:01,50,0:00:04,05,Default,,0,0,0,,Text")
                                             << QByteArray("1\n00:00:01,050 --> 00:00:04,005\nText\n");
    QTest::newRow("colon before hundredths") << QByteArray("Dialogue: 0,0:00:01:50,0:00:04:05,Default,,0,0,0,,Text")
                                             << QByteArray("1\n00:01:50,000 --> 00:04:05,000\nText\n");
    QTest::newRow("letter e before hundredths") << QByteArray("Dialogue: 0,0:00:03e50,0:00:04.05,Default,,0,0,0,,Text")
                                                << QByteArray("1\n00:00:03,000 --> 00:00:04,050\nText\n");
    QTest::newRow("two-byte character before hundredths") << QByteArray("Dialogue: 0,0:00:01\xc2\xb7" "50,0:00:04.05,Default,,0,0,0,,Text")
                                                          << QByteArray("1\n00:00:01,000 --> 00:00:04,050\nText\n");
    QTest::newRow("four-byte character before hundredths") << QByteArray("Dialogue: 0,0:00:01\xf0\x9f\x98\x80" "50,0:00:04.05,Default,,0,0,0,,Text")
                                                           << QByteArray("1\n00:00:01,000 --> 00:00:04,050\nText\n");
    QTest::newRow("UTF-8 text") << QByteArray("Dialogue: 0,0:00:01.50,0:00:04.05,Défaut,Zoë,0,0,0,,Ça va ? 你好\\N日本語")
                                << QByteArray("1\n00:00:01,500 --> 00:00:04,050\nÇa va ? 你好\n日本語\n");
    // Line ends: LF, CRLF (every row is also run with CRLF) and the old Mac lone CR.
    QTest::newRow("lone carriage returns end lines")
            << QByteArray("Dialogue: 0,0:00:01.50,0:00:04.05,Default,,0,0,0,,One\rComment: x\r"
                          "Dialogue: 0,0:00:05.00,0:00:07.25,Default,,0,0,0,,Two\r")
            << QByteArray("1\n00:00:01,500 --> 00:00:04,050\nOne\n\n2\n00:00:05,000 --> 00:00:07,250\nTwo\n");
    QTest::newRow("carriage return inside a line ends it")
            << QByteArray("Dialogue: 0,0:00:01.50,0:00:04.05,Default,,0,0,0,,a\rb\r\r\n")
            << QByteArray("1\n00:00:01,500 --> 00:00:04,050\na\n");
    QTest::newRow("carriage return before hundredths") << QByteArray("Dialogue: 0,0:00:01\r50,0:00:04.05,Default,,0,0,0,,Text")
                                                       << QByteArray();
}

void TestAssConverter::convert_givesGoldenOutput()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, srt);

    QCOMPARE(ConvertASSToSRT(QByteArrayView(source)), srt);
    QCOMPARE(ConvertASSToSRT(QByteArrayView(withCrLf(source))), srt);
    QCOMPARE(ConvertASSToSRT(QString::fromUtf8(source)), QString::fromUtf8(srt));
    QCOMPARE(plainConversion(QString::fromUtf8(source)), QString::fromUtf8(srt));
}

void TestAssConverter::convert_keepsLegacyBytes_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("srt");

    QTest::newRow("Windows-1252") << QByteArray("Dialogue: 0,0:00:01.50,0:00:04.05,D\xe9" "faut,,0,0,0,,Caf\xe9 cr\xe8me\\Nna\xefve")
                                  << QByteArray("1\n00:00:01,500 --> 00:00:04,050\nCaf\xe9 cr\xe8me\nna\xefve\n");
    QTest::newRow("lone continuation byte before hundredths")
            << QByteArray("Dialogue: 0,0:00:01\x80" "50,0:00:04.05,Default,,0,0,0,,\xff\xfe")
            << QByteArray("1\n00:00:01,000 --> 00:00:04,050\n\xff\xfe\n");
}

void TestAssConverter::convert_keepsLegacyBytes()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, srt);
    QCOMPARE(ConvertASSToSRT(QByteArrayView(source)), srt);
}

void TestAssConverter::convert_keepsCuesAfterHostileLines_data()
{
    using AssGenerator::HostileShape;
    QTest::addColumn<QByteArray>("hostile");

    // A line packed with heads takes the linear search milliseconds. A search that tries
    // every later head of the line again takes time growing with the square of the line: at
    // this size most of an hour with the JIT and hours without, far past the test's limit.
    constexpr qsizetype HeadsLineBytes = 8 << 20;
    QTest::newRow("heads without margins") << AssGenerator::hostileLine(HostileShape::HeadsWithoutMargins, HeadsLineBytes);
    QTest::newRow("heads with margins, no effect")
            << AssGenerator::hostileLine(HostileShape::HeadsWithMarginsNoEffect, HeadsLineBytes);
    QTest::newRow("long digit runs") << "Dialogue: 0,0:00:01.50,0:00:04.05,S," + QByteArray(1 << 20, '7') + "\n";
}

void TestAssConverter::convert_keepsCuesAfterHostileLines()
{
    QFETCH(QByteArray, hostile);

    const QByteArray cue("Dialogue: 0,0:00:09.00,0:00:10.00,Default,,0,0,0,,after\n");
    QCOMPARE(ConvertASSToSRT(QByteArrayView(hostile + cue)), QByteArray("1\n00:00:09,000 --> 00:00:10,000\nafter\n"));
}

void TestAssConverter::convert_matchesPlainPattern_data()
{
    using AssGenerator::HostileShape;
    QTest::addColumn<QByteArray>("source");

    // large enough to be converted in stretches side by side, and just too small for it
    QTest::newRow("generated script") << AssGenerator::realisticScript(4 << 20, 1);
    QTest::newRow("another generated script") << AssGenerator::realisticScript(1 << 20, 2);
    // a digit between seconds and hundredths widens the time codes beyond their lines
    QTest::newRow("cues longer than their lines") << QByteArray("Dialogue: 0,0:00:99999,0:00:99999,,0,0,0,,\n").repeated(100000);
    // the numbering runs on across stretches without a single cue
    const QByteArray comments = QByteArray("Comment: 0,0:00:01.50,0:00:04.05,Default,,0,0,0,,not shown\n").repeated(50000);
    QTest::newRow("stretches without cues")
            << comments + AssGenerator::realisticScript(2 << 20, 3) + comments + AssGenerator::realisticScript(1 << 20, 4);
    // one line longer than a stretch moves the next stretch's start past it
    QTest::newRow("line longer than a stretch") << AssGenerator::realisticScript(2 << 20, 5)
            + "Dialogue: 0,0:00:09.00,0:00:10.00,Default,,0,0,0,," + QByteArray(3 << 19, 'x') + "\\Nend\n"
            + AssGenerator::realisticScript(2 << 20, 6);
    QTest::newRow("no final line feed") << AssGenerator::realisticScript(4 << 20, 7)
            + "Dialogue: 0,0:00:09.00,0:00:10.00,Default,,0,0,0,,last";
    // small enough for the plain pattern's quadratic search
    const QByteArray cue("Dialogue: 0,0:00:09.00,0:00:10.00,Default,,0,0,0,,after\n");
    QTest::newRow("heads without margins") << cue + AssGenerator::hostileLine(HostileShape::HeadsWithoutMargins, 20000) + cue;
    QTest::newRow("heads with margins, no effect")
            << cue + AssGenerator::hostileLine(HostileShape::HeadsWithMarginsNoEffect, 20000) + cue;
}

void TestAssConverter::convert_matchesPlainPattern()
{
    QFETCH(QByteArray, source);

    const QByteArray srt = ConvertASSToSRT(QByteArrayView(source));
    QVERIFY(!srt.isEmpty());
    QCOMPARE(QString::fromUtf8(srt), plainConversion(QString::fromUtf8(source)));
    QCOMPARE(ConvertASSToSRT(QByteArrayView(withCrLf(source))), srt);
}

QTEST_APPLESS_MAIN(TestAssConverter)
#include "tst_assconverter.moc"
