/*
 * Evaluates one operand formula in a single left-to-right pass: EvaluateExpression strips the
 * blanks, then a recursive-descent parser computes doubles as it reads, building no tree. Each
 * precedence level calls the next tighter one, from Expression through Simple, Term and Signed to
 * Factor, and a parenthesis leads back to Expression. The first failure is kept in the result and
 * moves the read position to the end, so the loops further up stop by themselves. Names the lookup
 * does not know are collected and count as 0, which lets a caller try again later. CutToWidth and
 * the symbol table stand apart from the parser and share no state with it.
 */
#include "DialectExpression.h"

#include "HexText.h"

#include <cmath>
#include <numbers>

namespace {

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (Fold(c) >= 'A' && Fold(c) <= 'Z') || c == '_'; }
bool IsHex(char c) { return IsDigit(c) || (Fold(c) >= 'A' && Fold(c) <= 'F'); }
int HexValue(char c) { return IsDigit(c) ? c - '0' : Fold(c) - 'A' + 10; }

// Values beyond this have no meaning for 8- and 16-bit operands and would overflow when truncated.
constexpr double kLimit = 9.0e15;
// Bounds the recursion. Expression and Factor both count, so a pair of parentheses costs two
// levels: 31 nested pairs are read, the 32nd fails.
constexpr int kMaxDepth = 64;

class TParser {
public:
    TParser(std::string text, TNumberStyle style, int width, const TNameLookup& lookup, TEvaluation& out)
        : S(std::move(text)), Style(style), Width(width), Lookup(lookup), Out(out)
    {
    }

    void Run()
    {
        if (S.empty()) return Fail("empty formula");
        const double v = Expression();
        if (!Out.Error.empty()) return;
        if (P < S.size()) return Fail(std::string("unexpected '") + S[P] + "'");
        Out.Value = v;
    }

private:
    char Ch() const { return P < S.size() ? S[P] : '\0'; }
    // Only the first message is kept, since later ones tend to follow from it. With P at the end
    // Ch() gives '\0', which no loop accepts.
    void Fail(std::string message)
    {
        if (Out.Error.empty()) Out.Error = std::move(message);
        P = S.size();
    }
    // Refuses infinities, NaN and values beyond kLimit before Trunc sees them, because casting a
    // double that does not fit to int64 is undefined.
    double Check(double v)
    {
        if (!std::isfinite(v) || std::fabs(v) > kLimit) Fail("value out of range");
        return Out.Error.empty() ? v : 0;
    }
    static std::int64_t Trunc(double v) { return static_cast<std::int64_t>(std::trunc(v)); }
    // The mask keeps the result non-negative: ~5 is 250 with Width 8 and 65530 with Width 16.
    double Invert(double v) const
    {
        const std::int64_t mask = (std::int64_t{1} << Width) - 1;
        return static_cast<double>(~Trunc(v) & mask);
    }

    // The four operators share one level, unlike in C: 1|1+1 is (1|1)+1 = 2, where C gives 3. |
    // and & drop fractions first.
    double Expression()
    {
        if (++Depth > kMaxDepth) {
            Fail("formula nested too deeply");
            return 0;
        }
        double e = Simple();
        while (Out.Error.empty() && (Ch() == '+' || Ch() == '-' || Ch() == '|' || Ch() == '&')) {
            const char op = S[P++];
            const double r = Simple();
            if (op == '+') e = e + r;
            else if (op == '-') e = e - r;
            else if (op == '|') e = static_cast<double>(Trunc(e) | Trunc(r));
            else e = static_cast<double>(Trunc(e) & Trunc(r));
            e = Check(e);
        }
        --Depth;
        return e;
    }

    double Simple()
    {
        double s = Term();
        while (Out.Error.empty()) {
            char op = Ch();
            if (op != '*' && op != '/' && op != '%' && op != '<' && op != '>') break;
            ++P;
            // "<<" and ">>" read as "<" and ">", both shifts.
            if ((op == '<' || op == '>') && Ch() == op) ++P;
            const double r = Term();
            if (!Out.Error.empty()) break;
            if (op == '*') s = s * r;
            else if (op == '/') {
                if (r == 0) {
                    Fail("division by zero");
                    break;
                }
                // The quotient keeps its fraction, so 7/2*2 is 7, not 6.
                s = s / r;
            } else if (op == '%') {
                // The truncated divisor is tested, not r itself: 5%0.5 would otherwise divide by
                // the integer 0.
                if (Trunc(r) == 0) {
                    Fail("division by zero");
                    break;
                }
                s = static_cast<double>(Trunc(s) % Trunc(r));
            } else {
                const std::int64_t n = Trunc(r);
                // A negative shift count or one of 64 and more is undefined, and 1 << 63 does not
                // fit, so counts outside 0 to 62 give 0.
                if (n < 0 || n > 62) s = 0;
                else if (op == '<') s = static_cast<double>(Trunc(s) * (std::int64_t{1} << n));
                else s = static_cast<double>(Trunc(s) >> n);
            }
            s = Check(s);
        }
        return s;
    }

    // Left to right, so 2^3^2 is 8^2 = 64, not 512. The sign binds tighter: -2^2 is 4. Check turns
    // a NaN or infinity from pow into an error.
    double Term()
    {
        double t = Signed();
        while (Out.Error.empty() && Ch() == '^') {
            ++P;
            t = Check(std::pow(t, Signed()));
        }
        return t;
    }

    // Takes one sign only; the second in --5 reaches FactorBody and fails as unexpected.
    double Signed()
    {
        if (Ch() == '-') {
            ++P;
            return -Factor();
        }
        if (Ch() == '~') {
            ++P;
            return Invert(Factor());
        }
        return Factor();
    }

    double Factor()
    {
        if (++Depth > kMaxDepth) {
            Fail("formula nested too deeply");
            return 0;
        }
        const double f = FactorBody();
        --Depth;
        return f;
    }

    double FactorBody()
    {
        const char c = Ch();
        if (c == '(') {
            ++P;
            const double v = Expression();
            if (Ch() != ')') Fail("')' expected");
            else ++P;
            return v;
        }
        if (c == '\'') {
            if (P + 2 < S.size() && S[P + 2] == '\'') {
                // The unsigned cast keeps bytes above 127 from turning negative; 'A' gives 65.
                const double v = static_cast<unsigned char>(S[P + 1]);
                P += 3;
                return v;
            }
            Fail("unterminated character");
            return 0;
        }
        if (Style == TNumberStyle::Yasm && c == '$') {
            ++P;
            return HexRun(1);
        }
        if (IsDigit(c)) return Number();
        if (IsLetter(c)) return Name();
        Fail(c == '\0' ? std::string("operand expected") : std::string("unexpected '") + c + "'");
        return 0;
    }

    // Digits add up in a double, so a very long run grows past kLimit and is refused instead of
    // wrapping round.
    double HexRun(std::size_t minDigits)
    {
        double v = 0;
        std::size_t n = 0;
        while (IsHex(Ch())) {
            v = v * 16 + HexValue(S[P++]);
            ++n;
        }
        if (n < minDigits) Fail("hexadecimal digits expected");
        return EndOfNumber(v);
    }

    // A letter or digit touching the number spoils it: 12AB fails, and so does 0b12 in pasm style,
    // where reading stops at the 2.
    double EndOfNumber(double v)
    {
        if (IsLetter(Ch()) || IsDigit(Ch())) Fail("malformed number");
        return Check(v);
    }

    // In pasm style 0x and 0b with no digits read as 0. In Yasm style 0x10 reads 0, then fails on
    // the x.
    double Number()
    {
        if (Style == TNumberStyle::Pasm && S[P] == '0' && P + 1 < S.size()) {
            const char k = Fold(S[P + 1]);
            if (k == 'X') {
                P += 2;
                return HexRun(0);
            }
            if (k == 'B') {
                P += 2;
                double v = 0;
                while (Ch() == '0' || Ch() == '1') v = v * 2 + (S[P++] - '0');
                return EndOfNumber(v);
            }
        }
        double v = 0;
        while (IsDigit(Ch())) v = v * 10 + (S[P++] - '0');
        if (Style == TNumberStyle::Pasm && Ch() == '.') {
            ++P;
            double scale = 0.1;
            while (IsDigit(Ch())) {
                v += (S[P++] - '0') * scale;
                scale /= 10;
            }
        }
        return EndOfNumber(v);
    }

    double Name()
    {
        const std::size_t b = P;
        while (IsLetter(Ch()) || IsDigit(Ch())) ++P;
        const std::string name = S.substr(b, P - b);
        if (Style == TNumberStyle::Pasm) {
            const std::string up = UpperAscii(name);
            // pasm's own names come before any label of the same name.
            if (up == "PI") return std::numbers::pi;
            if (up == "E") return std::numbers::e;
            if (up == "LB" || up == "HB" || up == "NOT" || up == "ABS" || up == "SQR" || up == "SQRT") {
                // A function takes the next factor, not the rest of the formula: LB 0x1234+1 is
                // 0x34+1 = 53. Parentheses are just one kind of factor.
                const double f = Factor();
                const std::int64_t t = Trunc(f);
                if (up == "LB") return static_cast<double>(t & 0xFF);
                if (up == "HB") return static_cast<double>((t >> 8) & 0xFF);
                if (up == "NOT") return Invert(f);
                if (up == "ABS") return std::fabs(f);
                if (up == "SQR") return Check(f * f);
                if (f < 0) {
                    Fail("square root of a negative number");
                    return 0;
                }
                return std::sqrt(f);
            }
        }
        if (const std::optional<double> v = Lookup ? Lookup(name) : std::nullopt) return Check(*v);
        // An unknown name is no failure, so reading goes on and gathers the others too. Unknown
        // and Error can both be set: 1/X with X unknown also reports a division by zero.
        Out.Unknown.push_back(name);
        return 0;
    }

    std::string S;
    std::size_t P = 0;
    int Depth = 0;
    TNumberStyle Style;
    int Width;
    // Both references must outlive the parser; EvaluateExpression creates and runs it within one
    // statement.
    const TNameLookup& Lookup;
    TEvaluation& Out;
};

}  // namespace

// Blanks vanish even inside numbers, so "1 2" reads as 12, while "' ' + 1" keeps the quoted blank
// and gives 33.
TEvaluation EvaluateExpression(std::string_view text, TNumberStyle style, int width, const TNameLookup& lookup)
{
    std::string s;
    s.reserve(text.size());
    // Blanks go first, as pasm removes them; a quoted character keeps its own.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'' && i + 2 < text.size() && text[i + 2] == '\'') {
            s.append(text.substr(i, 3));
            i += 2;
        } else if (text[i] != ' ' && text[i] != '\t') {
            s.push_back(text[i]);
        }
    }
    // A leading '+' is dropped, as pasm does.
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    TEvaluation out;
    TParser(std::move(s), style, width, lookup, out).Run();
    return out;
}

// Truncates toward zero. With width 8 the values -128 to 255 fit: -1 gives FF, while 256 gives 0
// with TooWide set. The value must fit int64, which EvaluateExpression's range check ensures.
TCutValue CutToWidth(double value, int width)
{
    const std::int64_t v = static_cast<std::int64_t>(std::trunc(value));
    const std::int64_t mask = (std::int64_t{1} << width) - 1;
    return {static_cast<std::uint32_t>(v & mask), v > mask || v < -(mask + 1) / 2};
}

bool TSymbolTable::Add(std::string_view name, std::int64_t value, std::string file, int line)
{
    return FMap.try_emplace(UpperAscii(name), TEntry{value, std::move(file), line}).second;
}

// The pointer leads into the map's own node, so it stays good while other names are added. Null
// means not defined.
const TSymbolTable::TEntry* TSymbolTable::Find(std::string_view name) const
{
    const auto it = FMap.find(UpperAscii(name));
    return it == FMap.end() ? nullptr : &it->second;
}

// A name that is not defined is ignored, not added.
void TSymbolTable::Set(std::string_view name, std::int64_t value)
{
    const auto it = FMap.find(UpperAscii(name));
    if (it != FMap.end()) it->second.Value = value;
}
