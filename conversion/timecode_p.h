#ifndef CONVERSION_TIMECODE_P_H
#define CONVERSION_TIMECODE_P_H

// Time-code reading and writing shared by SRT::Timestamp (UTF-16 text) and the byte-level
// conversion (UTF-8 bytes), so that both give the same result character for character.

#include "srt.h"

#include <algorithm>
#include <limits>

namespace SRT::Detail {

template <typename Char>
constexpr bool isAsciiDigit(Char c)
{
    return c >= Char('0') && c <= Char('9');
}

template <typename Char>
constexpr bool isAsciiSpace(Char c)
{
    return c == Char(' ') || (c >= Char('\t') && c <= Char('\r'));
}

// The number of a text. Time-code parts are nearly always plain digit runs; anything else
// is read the way a person reads it: leading blanks are skipped, then an optional sign,
// digits, and an optional "." with fraction digits; reading stops at the first other
// character, so "01x50" is 1 and "03e50" is 3 (exponents are not read), and a text that
// does not start with a number is 0. The value times `scale` (10 turns hundredths into
// milliseconds) is truncated toward zero in exact decimal arithmetic, so "2.3" hundredths
// are 23 ms and not 22.999..., and it saturates at the 64-bit limits instead of overflowing.
template <typename Char>
qint64 numberOf(const Char *p, const Char *end, int scale)
{
    while (p != end && isAsciiSpace(*p))
        ++p;
    bool negative = false;
    if (p != end && (*p == Char('+') || *p == Char('-'))) {
        negative = *p == Char('-');
        ++p;
    }
    // The magnitude of the most negative value; every positive result stays below it.
    constexpr quint64 Limit = quint64(std::numeric_limits<qint64>::max()) + 1;
    quint64 magnitude = 0;
    const auto addDigit = [&magnitude](unsigned digit) {
        magnitude = magnitude > (Limit - digit) / 10 ? Limit : magnitude * 10 + digit;
    };
    while (p != end && isAsciiDigit(*p))
        addDigit(unsigned(*p++ - Char('0')));
    if (scale == 10) {
        // Only the first fraction digit survives the truncation after the multiplication.
        const bool hasFraction = p != end && *p == Char('.') && p + 1 != end && isAsciiDigit(p[1]);
        addDigit(hasFraction ? unsigned(p[1] - Char('0')) : 0U);
    }
    if (negative)
        return magnitude == Limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return magnitude == Limit ? std::numeric_limits<qint64>::max() : qint64(magnitude);
}

template <typename Char>
Timestamp parseTimestamp(const Char *begin, const Char *end)
{
    Timestamp result;
    if (begin == end)
        return result;

    // The form that nearly every dialogue line has, "h:mm:ss.hh", read without the general
    // rules below; it gives the same fields they would.
    if (end - begin == 10 && begin[1] == Char(':') && begin[4] == Char(':') && begin[7] == Char('.')
        && isAsciiDigit(begin[0]) && isAsciiDigit(begin[2]) && isAsciiDigit(begin[3])
        && isAsciiDigit(begin[5]) && isAsciiDigit(begin[6]) && isAsciiDigit(begin[8])
        && isAsciiDigit(begin[9])) {
        const auto digits = [begin](int at) { return qint64(begin[at] - Char('0')); };
        result.iHours = digits(0);
        result.iMinutes = digits(2) * 10 + digits(3);
        result.iSeconds = digits(5) * 10 + digits(6);
        result.iMilliseconds = (digits(8) * 10 + digits(9)) * 10;
        return result;
    }

    // Parts are split at ":"; the last is the seconds part, the two before it minutes and
    // hours, and anything further to the left is ignored.
    const auto partStart = [begin](const Char *partEnd) {
        const Char *p = partEnd;
        while (p != begin && p[-1] != Char(':'))
            --p;
        return p;
    };
    const Char *secondsBegin = partStart(end);

    const Char *comma = std::find(secondsBegin, end, Char(','));
    if (comma != end) {
        result.iSeconds = numberOf(secondsBegin, comma, 1);
        result.iMilliseconds = numberOf(comma + 1, end, 1);
    } else if (const Char *point = std::find(secondsBegin, end, Char('.')); point != end) {
        result.iSeconds = numberOf(secondsBegin, point, 1);
        result.iMilliseconds = numberOf(point + 1, end, 10);
    } else {
        result.iSeconds = numberOf(secondsBegin, end, 1);
    }

    if (secondsBegin == begin)
        return result;
    const Char *minutesEnd = secondsBegin - 1;
    const Char *minutesBegin = partStart(minutesEnd);
    result.iMinutes = numberOf(minutesBegin, minutesEnd, 1);

    if (minutesBegin == begin)
        return result;
    const Char *hoursEnd = minutesBegin - 1;
    result.iHours = numberOf(partStart(hoursEnd), hoursEnd, 1);
    return result;
}

// A sign and the 19 digits of the largest 64-bit value.
constexpr qsizetype MaxFieldLength = 20;
constexpr qsizetype MaxTimestampLength = 4 * MaxFieldLength + 3;

// Writes `value` with at least `minDigits` digits, zero-padded after any sign; returns the
// end of what was written.
char *writeNumber(char *out, qint64 value, int minDigits);
char *writeTimestamp(char *out, const Timestamp &timestamp);

} // namespace SRT::Detail

#endif // CONVERSION_TIMECODE_P_H
