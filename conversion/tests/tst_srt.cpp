#include "conversion/srt.h"

#include <QTest>

#include <limits>

using SRT::Line;
using SRT::Timestamp;

class TestSrt : public QObject
{
    Q_OBJECT

private slots:
    void fromString_readsFields_data();
    void fromString_readsFields();
    void toString_padsWithoutCutting_data();
    void toString_padsWithoutCutting();
    void toString_readsBack_data();
    void toString_readsBack();
    void lineToString_rendersCueBlock_data();
    void lineToString_rendersCueBlock();
};

void TestSrt::fromString_readsFields_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("hours");
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("rendered");

    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    constexpr qint64 Min = std::numeric_limits<qint64>::min();

    //                                      value              h  m   s      ms     rendered
    // hundredths after ".", milliseconds after ","
    QTest::newRow("hundredths")         << "0:00:01.50"     << 0LL << 0LL << 1LL << 500LL << "00:00:01,500";
    QTest::newRow("hundredths below ten") << "0:00:04.05"   << 0LL << 0LL << 4LL << 50LL << "00:00:04,050";
    QTest::newRow("milliseconds")       << "00:00:01,500"   << 0LL << 0LL << 1LL << 500LL << "00:00:01,500";
    QTest::newRow("two digits after comma") << "0:00:01,50" << 0LL << 0LL << 1LL << 50LL << "00:00:01,050";
    QTest::newRow("one digit after point") << "0:00:01.5"   << 0LL << 0LL << 1LL << 50LL << "00:00:01,050";
    QTest::newRow("three digits after point") << "0:00:01.500" << 0LL << 0LL << 1LL << 5000LL << "00:00:01,5000";
    QTest::newRow("comma wins over point") << "0:00:01.5,25" << 0LL << 0LL << 1LL << 25LL << "00:00:01,025";
    // parts counted from the right
    QTest::newRow("colon before hundredths") << "0:00:01:50" << 0LL << 1LL << 50LL << 0LL << "00:01:50,000";
    QTest::newRow("seconds not carried") << "0:00:75.00"    << 0LL << 0LL << 75LL << 0LL << "00:00:75,000";
    QTest::newRow("two parts")          << "1:02"           << 0LL << 1LL << 2LL << 0LL << "00:01:02,000";
    QTest::newRow("one part")           << "12"             << 0LL << 0LL << 12LL << 0LL << "00:00:12,000";
    QTest::newRow("five parts")         << "1:2:3:4:5"      << 3LL << 4LL << 5LL << 0LL << "03:04:05,000";
    QTest::newRow("empty")              << ""               << 0LL << 0LL << 0LL << 0LL << "00:00:00,000";
    QTest::newRow("only colons")        << "::"             << 0LL << 0LL << 0LL << 0LL << "00:00:00,000";
    // parts that are not plain digit runs: the leading decimal number, truncated
    QTest::newRow("letter between seconds and hundredths") << "0:00:01x50" << 0LL << 0LL << 1LL << 0LL << "00:00:01,000";
    QTest::newRow("exponent is not read") << "0:00:03e50"   << 0LL << 0LL << 3LL << 0LL << "00:00:03,000";
    QTest::newRow("no leading number")  << "a:b:c"          << 0LL << 0LL << 0LL << 0LL << "00:00:00,000";
    QTest::newRow("blanks and sign")    << " +1: -2: 3"     << 1LL << -2LL << 3LL << 0LL << "01:-02:03,000";
    QTest::newRow("fraction in minutes") << "1.9:2"         << 0LL << 1LL << 2LL << 0LL << "00:01:02,000";
    QTest::newRow("fraction of hundredths") << "1.2.3"      << 0LL << 0LL << 1LL << 23LL << "00:00:01,023";
    QTest::newRow("negative hundredths") << "0.-5"          << 0LL << 0LL << 0LL << -50LL << "00:00:00,-050";
    QTest::newRow("largest value")      << "9223372036854775807" << 0LL << 0LL << Max << 0LL << "00:00:9223372036854775807,000";
    QTest::newRow("too large saturates") << "99999999999999999999" << 0LL << 0LL << Max << 0LL << "00:00:9223372036854775807,000";
    QTest::newRow("too small saturates") << "-99999999999999999999" << 0LL << 0LL << Min << 0LL << "00:00:-9223372036854775808,000";
    QTest::newRow("hundredths saturate") << "0.922337203685477581" << 0LL << 0LL << 0LL << Max << "00:00:00,9223372036854775807";
}

void TestSrt::fromString_readsFields()
{
    QFETCH(QString, value);
    QFETCH(qint64, hours);
    QFETCH(qint64, minutes);
    QFETCH(qint64, seconds);
    QFETCH(qint64, milliseconds);
    QFETCH(QString, rendered);

    const Timestamp timestamp = Timestamp::FromString(value);
    QCOMPARE(timestamp.iHours, hours);
    QCOMPARE(timestamp.iMinutes, minutes);
    QCOMPARE(timestamp.iSeconds, seconds);
    QCOMPARE(timestamp.iMilliseconds, milliseconds);
    QCOMPARE(timestamp.ToString(), rendered);
}

void TestSrt::toString_padsWithoutCutting_data()
{
    QTest::addColumn<Timestamp>("timestamp");
    QTest::addColumn<QString>("rendered");

    QTest::newRow("zero") << Timestamp{} << "00:00:00,000";
    QTest::newRow("one-digit hours") << Timestamp{9, 5, 8, 7} << "09:08:07,005";
    QTest::newRow("wide fields kept") << Timestamp{123, 12345, 100, 75} << "123:100:75,12345";
}

void TestSrt::toString_padsWithoutCutting()
{
    QFETCH(Timestamp, timestamp);
    QFETCH(QString, rendered);
    QCOMPARE(timestamp.ToString(), rendered);
}

void TestSrt::toString_readsBack_data()
{
    toString_padsWithoutCutting_data();
    QTest::newRow("largest values") << Timestamp{std::numeric_limits<qint64>::max(), 999, 59, 59} << QString();
}

void TestSrt::toString_readsBack()
{
    QFETCH(Timestamp, timestamp);
    QCOMPARE(Timestamp::FromString(timestamp.ToString()), timestamp);
}

void TestSrt::lineToString_rendersCueBlock_data()
{
    QTest::addColumn<Line>("line");
    QTest::addColumn<QString>("block");

    const Timestamp start{0, 500, 0, 1};
    const Timestamp end{0, 50, 0, 4};
    QTest::newRow("one text line") << Line{1, end, start, QStringLiteral("Hello")}
                                   << "1\n00:00:01,500 --> 00:00:04,050\nHello\n";
    QTest::newRow("empty text") << Line{2, end, start, QString()}
                                << "2\n00:00:01,500 --> 00:00:04,050\n\n";
    QTest::newRow("text with two line feeds") << Line{3, end, start, QStringLiteral("a\nb\nc")}
                                              << "3\n00:00:01,500 --> 00:00:04,050\na\nb\nc\n";
    QTest::newRow("number without grouping") << Line{1000, end, start, QStringLiteral("x")}
                                             << "1000\n00:00:01,500 --> 00:00:04,050\nx\n";
}

void TestSrt::lineToString_rendersCueBlock()
{
    QFETCH(Line, line);
    QFETCH(QString, block);
    QCOMPARE(line.ToString(), block);
}

QTEST_APPLESS_MAIN(TestSrt)
#include "tst_srt.moc"
