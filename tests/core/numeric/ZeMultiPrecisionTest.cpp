// Tests of the multiple-precision arithmetic: seeded random operands against expected values computed with
// Python's integers, Knuth division with add-back, the modular operations, primality and the size limits.
#include "core/numeric/ZeMultiPrecision.h"

#include "core/ZeException.h"
#include "core/numeric/ZeBigInteger.h"
#include "tests/support/ZeActiveKernelTier.h"
#include "tests/support/ZeTestStream.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
// A hexadecimal text (most significant first) as n digits, least significant first.
std::vector<uint32_t> Digits(const char* hex, int32_t n)
{
    // The vector starts with zeros, so a text with fewer than 8 * n characters is padded with
    // zeros at its most significant end.
    std::vector<uint32_t> digits(static_cast<size_t>(n), 0);
    const std::string text(hex);
    int32_t bit = 0;
    // Reads from the last character, the least significant one, and moves up 4 bits for each.
    // "1BD" puts D in bits 0 to 3, B in bits 4 to 7 and 1 in bits 8 to 11.
    for (size_t i = text.size(); i-- > 0; bit += 4)
    {
        const char c = text[i];
        // Decodes 0 to 9 and upper-case A to F only. A lower-case a would give 42, more than 4
        // bits hold, and spill into the next places, so the tables must stay in upper case.
        const uint32_t v = c <= '9' ? static_cast<uint32_t>(c - '0') : static_cast<uint32_t>(c - 'A' + 10);
        // A text too long for n digits fails the test here. EXPECT does not leave the function
        // (ASSERT needs one that returns void), so the condition that follows still has to keep
        // the write inside the vector.
        EXPECT_LT(bit / 32, n) << hex;
        if (bit / 32 < n)
            digits[static_cast<size_t>(bit / 32)] |= v << (bit % 32);
    }
    return digits;
}

// The reverse of Digits without leading zeros, so that arrays of a fixed length can be compared
// with the shortest texts in the tables. {0, 1} gives "100000000".
std::string Hex(const uint32_t* digits, int32_t n)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (int32_t i = n - 1; i >= 0; --i)
        for (int shift = 28; shift >= 0; shift -= 4)
            text += kHex[(digits[i] >> shift) & 15];
    // When every character is '0' nothing is found, and the result is "0" instead of an empty
    // text.
    const size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? "0" : text.substr(first);
}

// One row for Add, Subtract and Multiply. Sum and difference are kept modulo 2^(32 * n), with the
// carry or borrow apart. In the first row 0x324AAC3 - 0x783646BF is negative, so it wraps to
// 0x8AEE6404 with borrow 1.
struct WholeCase
{
    int32_t n;
    const char* u;
    const char* v;
    const char* sum;
    uint32_t carry;
    const char* difference;
    uint32_t borrow;
    const char* product;
};

// Seeded random operands (Python random.seed(31)); half of them built from the digits 0, 1,
// 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE and 0xFFFFFFFF, which exercise every carry path.
const WholeCase kWholeCases[] = {
    {1, "324AAC3", "783646BF", "7B5AF182", 0, "8AEE6404", 1, "179DAA5CC2EB97D"},
    {1, "0", "80000000", "80000000", 0, "80000000", 1, "0"},
    {2, "AF11BAB1240F16A7", "23813FA90B13A023", "D292FA5A2F22B6CA", 0, "8B907B0818FB7684", 0,
     "1847CFFE426A415D3F7D9D18379D78D5"},
    {2, "FFFFFFFE00000000", "FFFFFFFF00000001", "FFFFFFFD00000001", 1, "FFFFFFFEFFFFFFFF", 1,
     "FFFFFFFD00000002FFFFFFFE00000000"},
    {3, "25BC160423BC4710C1F194DB", "87A442CBD9B945EFB51A509", "2E365A30E157DB6FBD4339E4", 0,
     "1D41D1D76620B2B1C69FEFD2", 0, "13FE65F2D369727AB02343E3C20AB83363DCB6458BA62B3"},
    {3, "100000000FFFFFFFF", "FFFFFFFFFFFFFFFE00000001", "FFFFFFFF00000000", 1, "100000002FFFFFFFE", 1,
     "100000000FFFFFFFCFFFFFFFF00000002FFFFFFFF"},
    {4, "347639E0699E317F86AC7BC5729FCE14", "1E3EF5DA17D625F897D42FDFFF106140", "52B52FBA817457781E80ABA571B02F54", 0,
     "1637440651C80B86EED84BE5738F6CD4", 0, "632C1CC27ADAE1AD7D83FF7CAB6D20BB922B7F29CD4B3491423497A02491900"},
    {4, "17FFFFFFF8000000000000000", "7FFFFFFF800000007FFFFFFF00000001", "80000000FFFFFFFFFFFFFFFF00000001", 0,
     "80000001FFFFFFFF00000000FFFFFFFF", 1, "BFFFFFFF00000000FFFFFFFE40000001FFFFFFFF8000000000000000"},
    {7, "6A951CAD378876E6B956629F35D856023F1EC635F482468898CB994F",
     "D6B3EB4A0D3343B8F428817A0F5FA1A48C213116A9A8430F95BC1176",
     "414907F744BBBA9FAD7EE4194537F7A6CB3FF74C9E2A89982E87AAC5", 1,
     "93E131632A55332DC52DE1252678B45DB2FD951F4ADA0379030F87D9", 1,
     "59638E318F761E37DE82E5777D528DAA84428C7A37001541BDDB26EC2B70F4B576646BEDBD4B922E4B5866150DE9306EA7DFF37C840AE96"
     "A"},
    {7, "800000000000000100000001000000017FFFFFFF00000001", "100000001FFFFFFFF80000000FFFFFFFEFFFFFFFF00000000",
     "1800000020000000080000002000000007FFFFFFE00000001", 0, "FFFFFFFF7FFFFFFE0000000180000000000000028000000000000001",
     1, "8000000100000000C00000038000000280000001FFFFFFFE40000001FFFFFFFC000000007FFFFFFFFFFFFFFF00000000"},
    {12, "436DF2EC0A9A12377B6A86B5381C6467D19E57E6A411108254A51982319DA7CB5E12A1E6BAD55E9C6EB1261FCBED9A21",
     "36916CE9F6194BFC50FE0E25D60F72B3A6981214A5924CE97B58D108656B23439267EE4455977CFD4B1A82E65604C11C",
     "79FF5FD600B35E33CC6894DB0E2BD71B783669FB49A35D6BCFFDEA8A9708CB0EF07A902B106CDB99B9CBA90621F25B3D", 0,
     "CDC86021480C63B2A6C788F620CF1B42B0645D1FE7EC398D94C4879CC328487CBAAB3A2653DE19F2396A33975E8D905", 0,
     "E5F7F34644E7F99E258010E3A59187802ABE961070B8A3E6D7E47F8CCEC068D1B1C10BE3B4A2AF7AA13D4F4C5C9CF9F035E441CB1DFECD78E"
     "ED880440AA9C09F056BD948531480C5BA5B8E8DA03FDF12B36B66A6AB98D292236615BEDB3BC9C"},
    {12, "100000001000000007FFFFFFFFFFFFFFFFFFFFFFEFFFFFFFEFFFFFFFE000000017FFFFFFF00000000FFFFFFFF",
     "1FFFFFFFF7FFFFFFF7FFFFFFF80000000FFFFFFFF00000000FFFFFFFF7FFFFFFFFFFFFFFE00000000",
     "100000002FFFFFFFFFFFFFFFF7FFFFFFF7FFFFFFFFFFFFFFDFFFFFFFF00000000FFFFFFFEFFFFFFFEFFFFFFFF", 0,
     "FFFFFFFF0000000100000000800000007FFFFFFDFFFFFFFFFFFFFFFD00000001FFFFFFFF00000002FFFFFFFF", 0,
     "2000000017FFFFFFFFFFFFFFEC00000003FFFFFFDBFFFFFFEFFFFFFFD00000004FFFFFFFB80000000BFFFFFFA400000037FFFFFFC00000006"
     "FFFFFFFE400000067FFFFFFB800000027FFFFFFE0000000200000000"},
};

TEST(ZeMultiPrecisionTest, AddSubtractMultiplyMatchPythonIntegers)
{
    for (const WholeCase& c : kWholeCases)
    {
        SCOPED_TRACE(std::string(c.u) + " " + c.v);
        const auto u = Digits(c.u, c.n);
        const auto v = Digits(c.v, c.n);
        // Sized for Multiply, whose product takes 2 * n digits. Add and Subtract fill only the
        // lower n, which is why their results are read with c.n.
        std::vector<uint32_t> w(static_cast<size_t>(2 * c.n));
        EXPECT_EQ(ZeMultiPrecision::Add(w.data(), u.data(), v.data(), c.n), c.carry);
        EXPECT_EQ(Hex(w.data(), c.n), c.sum);
        EXPECT_EQ(ZeMultiPrecision::Subtract(w.data(), u.data(), v.data(), c.n), c.borrow);
        EXPECT_EQ(Hex(w.data(), c.n), c.difference);
        EXPECT_EQ(ZeMultiPrecision::Multiply(w.data(), u.data(), v.data(), c.n), 0);
        EXPECT_EQ(Hex(w.data(), 2 * c.n), c.product);
        // In place: w may be one of the operands of Add.
        std::vector<uint32_t> inPlace = u;
        // The target is the first operand's own storage, so Add must have read a digit before it
        // stores the sum at that place. Working on a copy keeps u intact.
        ZeMultiPrecision::Add(inPlace.data(), inPlace.data(), v.data(), c.n);
        EXPECT_EQ(Hex(inPlace.data(), c.n), c.sum);
    }
}

// One row for Divide and Modulo, with u = q * v + r and r < v. In the first row 0x746DC69E = 2 *
// 0x33DDA844 + 0xCB27616. The dividend may have fewer digits than the divisor; then q is 0 and r
// is u.
struct DivideCase
{
    int32_t udigits;
    int32_t vdigits;
    const char* u;
    const char* v;
    const char* q;
    const char* r;
    bool addBack; ///< Knuth's estimate is one too large once, so the divisor is added back
};

// The last three rows force the add-back. Take 7FFFFFFFFFFFFFFE00000000 by
// 7FFFFFFFFFFFFFFE7FFFFFFF: the two leading digits agree, so an estimate made from them is 1, but
// the lowest digit makes the dividend the smaller number. Subtracting once goes below zero, the
// divisor is added back and the quotient becomes 0.
const DivideCase kDivideCases[] = {
    {1, 1, "746DC69E", "33DDA844", "2", "CB27616", false},
    {1, 1, "7FFFFFFF", "80000000", "0", "7FFFFFFF", false},
    {3, 1, "C6C679DC9F64B966726A534", "8FCA3A12", "161E4FFCDE4EB569", "24AA19D2", false},
    {3, 1, "7FFFFFFF00000000FFFFFFFF", "3", "2AAAAAAA55555555AAAAAAAA", "1", false},
    {4, 2, "1E8BB4B3A31AAEE0FBA59C96DF8416C1", "31B10334F5F550AD", "9D5D7DDB431EAB8A", "1F67FDE3B11D0A7F", false},
    {4, 2, "FFFFFFFF000000017FFFFFFF00000001", "8000000000000001", "1FFFFFFFDFFFFFFFF", "100000002", false},
    {4, 4, "C9D705C99C93E20F7F869A510ED64ED4", "5F55A287DC418E27472B1C088314A4F7", "2",
     "B2BC0B9E410C5C0F130624008AD04E6", false},
    {4, 4, "FFFFFFFEFFFFFFFF80000000FFFFFFFE", "1800000000000000000000000", "AAAAAAA9", "17FFFFFFF80000000FFFFFFFE",
     false},
    {6, 3, "F920A6517F669B72B1633AEC9B34000AB9A201FECC1BD851", "64B08D9C47D94A8D445A261", "27965F048EB9C8571564E07636",
     "3B7750B554C9B38F3B2E1DB", false},
    {6, 3, "17FFFFFFF80000000800000007FFFFFFF", "FFFFFFFE8000000000000000", "180000001", "C0000002000000007FFFFFFF",
     false},
    {9, 5, "DD7D1E009131D46E1FF6598621D436D10B8B206EFE3E49BD2D15C3157222BA4948533A7F",
     "E308FAB19D2BE271EC61BF630CCC05669D24F866", "F9BEFE4499C6CE05493B2D6280DFB6EE",
     "B5AAC26082E4AF9A8375763A80565CB78681C7AB", false},
    {9, 5, "FFFFFFFFFFFFFFFE80000000FFFFFFFE00000001FFFFFFFF7FFFFFFF0000000100000001",
     "80000000FFFFFFFEFFFFFFFFFFFFFFFEFFFFFFFE", "1FFFFFFFC00000008FFFFFFE800000041",
     "7FFFFFA9000000417FFFFFF90000001200000083", false},
    {12, 12, "2235FC3E5371DAE977868F9DD1BB9401B78DDCA94EF8740376278BA99D52257FB793B4EA31D3606486277BB33A18B59D",
     "946A194A611AC26AB0AC39794AEEC4F8F158517331093BDABEAE483F58CB9202C87A675685CB38A61F9C55625F1F7CBA", "0",
     "2235FC3E5371DAE977868F9DD1BB9401B78DDCA94EF8740376278BA99D52257FB793B4EA31D3606486277BB33A18B59D", false},
    {12, 12, "17FFFFFFF8000000000000001000000010000000180000000FFFFFFFF00000000FFFFFFFF0000000000000001",
     "FFFFFFFE800000000000000000000000FFFFFFFF7FFFFFFF00000001FFFFFFFEFFFFFFFE7FFFFFFFFFFFFFFF80000000", "0",
     "17FFFFFFF8000000000000001000000010000000180000000FFFFFFFF00000000FFFFFFFF0000000000000001", false},
    {2, 5, "E53863BED3EF4B0E", "6F53B97C33C09C658953033F4242F74D462A7891", "0", "E53863BED3EF4B0E", false},
    {2, 5, "7FFFFFFFFFFFFFFF", "8000000080000000000000008000000000000001", "0", "7FFFFFFFFFFFFFFF", false},
    {5, 3, "80000000FFFFFFFF000000000000000080000000", "FFFFFFFFFFFFFFFEFFFFFFFE", "80000000FFFFFFFF",
     "80000002000000017FFFFFFE", true},
    {4, 3, "7FFFFFFFFFFFFFFE00000000", "7FFFFFFFFFFFFFFE7FFFFFFF", "0", "7FFFFFFFFFFFFFFE00000000", true},
    {4, 3, "1FFFFFFFEFFFFFFFEFFFFFFFE", "FFFFFFFF7FFFFFFFFFFFFFFE", "1", "FFFFFFFF7FFFFFFF00000000", true},
};

TEST(ZeMultiPrecisionTest, DivideMatchesPythonIncludingAddBack)
{
    int addBacks = 0;
    for (const DivideCase& c : kDivideCases)
    {
        SCOPED_TRACE(std::string(c.u) + " / " + c.v);
        const auto u = Digits(c.u, c.udigits);
        const auto v = Digits(c.v, c.vdigits);
        // Knuth's method shifts the divisor until its top bit is set. This copy shows that the
        // shift does not reach the caller's digits.
        const auto vBefore = v;
        // Divide fills udigits digits of both results, however short they are. The nonzero filling
        // makes a digit that was not written appear in the Hex text, as in the {4, 2} rows, where
        // the remainder needs only its lower two digits.
        std::vector<uint32_t> q(static_cast<size_t>(c.udigits), 0xDEADBEEF);
        std::vector<uint32_t> r(static_cast<size_t>(c.udigits), 0xDEADBEEF);
        EXPECT_EQ(ZeMultiPrecision::Divide(q.data(), r.data(), u.data(), c.udigits, v.data(), c.vdigits), 0);
        EXPECT_EQ(Hex(q.data(), c.udigits), c.q);
        EXPECT_EQ(Hex(r.data(), c.udigits), c.r);
        EXPECT_EQ(v, vBefore);

        // Modulo writes vdigits digits, which is enough because a remainder is below its divisor.
        // In the {2, 5} rows that is more than the dividend has, so the upper three digits must be
        // set to zero.
        std::vector<uint32_t> m(static_cast<size_t>(c.vdigits), 0xDEADBEEF);
        ZeMultiPrecision::Modulo(m.data(), u.data(), c.udigits, v.data(), c.vdigits);
        EXPECT_EQ(Hex(m.data(), c.vdigits), c.r);
        addBacks += c.addBack ? 1 : 0;
    }
    // The count comes from the flags in the table, so the test fails if an edit leaves fewer than
    // three add-back rows.
    EXPECT_GE(addBacks, 3);
}

TEST(ZeMultiPrecisionTest, DivideByZeroGivesMinusOneAndZeros)
{
    const uint32_t u[2] = {5, 6};
    const uint32_t zero[2] = {0, 0};
    uint32_t q[2] = {7, 7};
    uint32_t r[2] = {7, 7};
    // The divisor has length 2 but the value zero, so Divide has to look at the digits and not
    // just at the count.
    EXPECT_EQ(ZeMultiPrecision::Divide(q, r, u, 2, zero, 2), -1);
    // The OR of the four digits is zero only if each of them is, so none of the sevens may remain.
    EXPECT_EQ(q[0] | q[1] | r[0] | r[1], 0u);
}

// One row for ModPower: y = x^e mod m. All four numbers share the length n, and shorter texts are
// padded by Digits.
struct PowerCase
{
    int32_t n;
    const char* x;
    const char* e;
    const char* m;
    const char* y;
};

// In every row the modulus is odd and the base is below it; larger bases and even moduli are left
// to the tests that follow. The long numbers are split into adjacent string literals, which join
// into one text, so a piece must not be separated from the next by a comma.
const PowerCase kPowerCases[] = {
    {1, "4", "D", "1F1", "1BD"}, // 4^13 mod 497 = 445
    {1, "5F58D8C0", "C516171B", "D0C05C5B", "B5A85B1D"},
    {2, "496D4A4D64951784", "63F611AE0458018C", "966C1A92820C33D3", "7E39D692277F7DDF"},
    {4, "19AF41FFF7255CD89806619590A6E586", "B2FCCAB138DEC6C52BFFC766B5BE2C34", "D91C9FB91F8938A1E54B0B88C774292F",
     "96F543944F80715DE28C86CB506BEB8F"},
    {8, "2AF62099B904552A0D04F83E8B4AC10D3930CD0EF2535DE93352DEE3BF961B63",
     "A48DEB3C34FD2B74BCD31E5EC9180F46977EDF90BA06F103735EC1B3E70BA8EB",
     "FD2F5A17FA44525671162D58F74A9FE6B86ACD9FAED395528D9334D7B0DB1091",
     "D9E0D92B8DADBFA604158DA05A68407B4B5D0B3751047D81C01AB52F7C6B34DC"},
    {16,
     "3495040A60FEEB899F7515BAFD5EDBF8FC086CE28AA87A3EC776F49E1F415DA35F90BB86993867DDC983E693E8305DEE179323792A6480A01"
     "0E4CBACC6BE41A6",
     "2972CA948229E2BE0AFAE58745D982E2B640C1BBA37107DF49617B5077CA29B561726CFCCDB1F2F7E0E0618F895376DF6FC0F2F9E7D515828"
     "B16566F49D7058",
     "A73EDB58D1143297166D7F51A48315926F85CFC243B134097F311CA1C4DD28EFE34D6468BB457DA9023F13EF10E18B77BCBC4456BDB91DF8D"
     "0C788266F072BE1",
     "93BEC6232BCDD732D9BAFD5C633F000DFBE7E00840BEE2427361E823B1B63E2D984904699C680A096FA84B1B18392FF9A059ABDD09D867298"
     "D5C8D0294106845"},
    {32,
     "A5EA4FF48144487627D0412480D79EF8FFBB8C736B044CD1F23E514527FABC62432BC8937487EE95232C92AEC87EB934741215835F7E77B33"
     "4105B5E1948EFC0C9E1B2B409C8C3934D9D1A3A0F43E414DCE5CEDBB4223BFCB4D606F913835C8BC81A770BC62C6FB3425B721C20E9D091A6"
     "7BE1095D6DD2E0CFC9CE7DF923CBBB",
     "CE67BEE4ADE9092FCB54C378868D6F66F2B091D29A58D762514600707AABE58BB3C067E745FD1AD7B74588391EE3766ABE909BC5E572F5815"
     "F1600247183F6CE33848DDE3948DCD3E643D621948F8937ABAEDB2C606A04F40B4A938C050FD5EE3B1983313660C9D070543BCE43B933F85C"
     "1A181484D3100B0137030B0FD3EF8D",
     "FC9BF3A247D2357324667EE875D2604ED162987A62E4604764AA93CD8344B4826835C30EEA11EF01235BFDBAC109605F1137A32B7E925FA3D"
     "122D73C8304C476D4C870D513017A31A0BC4F966EA89659CEA1BACA31526E649146DD8E894A9297744D40D313D21476F927F03EC08AF50E56"
     "1038DE2624E1546FE9BBA500540859",
     "751F3EE77ECEFE10E235A957A7035E8710798FCA303DC289F7DA92A98A911FB2772AD8CD1A66C575A17C1979552E1C0A953AC3552E85AEF54"
     "BB47086B9C83B5122EDA17CC48CAC0CCA01BE5B0C20ACF668915849A31072D0679ED674BE7D4679728B8F4B60807E74A5852210988CC07634"
     "51CE12EFDBAA11FF1BF72CA36FBCD2"},
};

TEST(ZeMultiPrecisionTest, ModPowerMatchesPython)
{
    for (const PowerCase& c : kPowerCases)
    {
        SCOPED_TRACE(c.m);
        const auto x = Digits(c.x, c.n);
        const auto e = Digits(c.e, c.n);
        const auto m = Digits(c.m, c.n);
        std::vector<uint32_t> y(static_cast<size_t>(c.n));
        EXPECT_EQ(ZeMultiPrecision::ModPower(y.data(), x.data(), e.data(), m.data(), c.n), 0);
        EXPECT_EQ(Hex(y.data(), c.n), c.y);
    }
}

TEST(ZeMultiPrecisionTest, ModPowerReducesLargeBasesAndTakesZeroExponents)
{
    // 1000 mod 7 = 6, 6^1 = 6: the base is reduced even for the exponent 1.
    const uint32_t x[1] = {1000};
    const uint32_t one[1] = {1};
    const uint32_t zero[1] = {0};
    const uint32_t seven[1] = {7};
    uint32_t y[1] = {0};
    ZeMultiPrecision::ModPower(y, x, one, seven, 1);
    EXPECT_EQ(y[0], 6u);
    // With an exponent of zero no factor is multiplied in, so the result is 1, although the base
    // is neither 0 nor reduced.
    ZeMultiPrecision::ModPower(y, x, zero, seven, 1);
    EXPECT_EQ(y[0], 1u);
    // A length of zero is answered with -1 even when the pointers are valid.
    EXPECT_EQ(ZeMultiPrecision::ModPower(y, x, one, seven, 0), -1);
}

// x^e mod m by plain left-to-right binary exponentiation with ModMultiply: the reference the
// Montgomery path of ModPower must match digit for digit.
std::vector<uint32_t> PlainPower(std::vector<uint32_t> x, const std::vector<uint32_t>& e,
                                 const std::vector<uint32_t>& m)
{
    const int32_t n = static_cast<int32_t>(m.size());
    std::vector<uint32_t> y(m.size(), 0);
    // The start value 1 is reduced as well. That changes it for the modulus 1 alone, where every
    // power is 0; without it an exponent of zero would give 1 there.
    y[0] = 1;
    // The dividend is a temporary copy that lives until the end of the statement, so Modulo never
    // reads from the digits it is writing.
    ZeMultiPrecision::Modulo(y.data(), std::vector<uint32_t>(y).data(), n, m.data(), n);
    // Random bases are often above the modulus; after this step both factors of each product are
    // below m. The parameter x is a copy, so the caller's base is unchanged.
    ZeMultiPrecision::Modulo(x.data(), std::vector<uint32_t>(x).data(), n, m.data(), n);
    // Goes from the top bit down, squaring for every bit and multiplying by x where the bit is
    // set. For e = 13, binary 1101, y becomes x, x^3, x^6 and x^13; the leading zero bits only
    // square the 1.
    for (int32_t i = 32 * n - 1; i >= 0; --i)
    {
        // y is both factors and the target at once, so this relies on ModMultiply accepting a
        // result that overlaps its operands.
        ZeMultiPrecision::ModMultiply(y.data(), y.data(), y.data(), m.data(), n);
        if ((e[static_cast<size_t>(i / 32)] >> (i % 32)) & 1u)
            ZeMultiPrecision::ModMultiply(y.data(), y.data(), x.data(), m.data(), n);
    }
    return y;
}

TEST(ZeMultiPrecisionTest, ModPowerMatchesPlainBinaryPowersOnRandomAndEdgeOperands)
{
    // The C++ standard fixes the sequence of mt19937 for a given seed, so the operands are the
    // same on every platform.
    std::mt19937 random(4099);
    // Fills the lowest used digits and leaves the rest zero, so used must not exceed n. The
    // generator is captured by reference and each call moves it on; adding or reordering calls
    // changes all later operands.
    auto randomDigits = [&random](int32_t n, int32_t used)
    {
        std::vector<uint32_t> v(static_cast<size_t>(n), 0);
        for (int32_t i = 0; i < used; ++i)
            v[static_cast<size_t>(i)] = static_cast<uint32_t>(random());
        return v;
    };
    // Montgomery reduction needs an odd modulus, so Even covers what it cannot do by itself.
    // AllOnes is 2^(32 * n) - 1, the largest modulus of its length, and Short leaves the upper
    // digits zero although they count in n.
    enum class Modulus
    {
        Random,
        One,
        Small,
        AllOnes,
        Even,
        Short
    };
    // AllOnes needs a multiplication for every bit. TopBitOnly is 2^(32 * n - 1), one
    // multiplication followed by nothing but squarings. Short limits the multiplications at the
    // big sizes, where each one is slow.
    enum class Exponent
    {
        Random,
        Zero,
        One,
        AllOnes,
        TopBitOnly,
        Short
    };
    struct Case
    {
        int32_t n;
        Modulus modulus;
        Exponent exponent;
    };
    const Case cases[] = {
        {1, Modulus::Random, Exponent::Random},
        {1, Modulus::One, Exponent::Random},
        {1, Modulus::Small, Exponent::AllOnes},
        {2, Modulus::Random, Exponent::Random},
        {3, Modulus::Random, Exponent::AllOnes},
        {3, Modulus::Even, Exponent::Random},
        {5, Modulus::Short, Exponent::Random},
        {8, Modulus::One, Exponent::TopBitOnly},
        {9, Modulus::Random, Exponent::Zero},
        {9, Modulus::Random, Exponent::One},
        {16, Modulus::AllOnes, Exponent::Random},
        {17, Modulus::Random, Exponent::TopBitOnly},
        {32, Modulus::Random, Exponent::Random},
        {33, Modulus::Short, Exponent::AllOnes},
        {40, Modulus::Even, Exponent::Short},
        {64, Modulus::Random, Exponent::Short},
        {ZeMultiPrecision::kMaxModularDigits, Modulus::Random, Exponent::Short},
        {ZeMultiPrecision::kMaxModularDigits - 1, Modulus::AllOnes, Exponent::Short},
    };
    // Every copy of the limb rows (the carry chains where the processor has them, the plain one
    // everywhere) on the same operands.
    ZeForEachActiveTier(
        [&](KernelTier)
        {
            // Seeding again for each tier gives all of them the same operands, so a failure in
            // just one tier points at that tier and not at different numbers.
            random.seed(4099);
            for (const Case& c : cases)
            {
                // Each round takes another kind of base, and fresh random digits for the modulus
                // and exponent kinds that use them.
                for (int round = 0; round < 3; ++round)
                {
                    SCOPED_TRACE(testing::Message()
                                 << "n " << c.n << " modulus " << static_cast<int>(c.modulus) << " exponent "
                                 << static_cast<int>(c.exponent) << " round " << round);
                    std::vector<uint32_t> m = randomDigits(c.n, c.n);
                    switch (c.modulus)
                    {
                    // Setting bit 0 makes the modulus odd and also rules out zero.
                    case Modulus::Random: m[0] |= 1; break;
                    case Modulus::One: m.assign(m.size(), 0), m[0] = 1; break;
                    // Gives the moduli 3, 5 and 7 in rounds 0, 1 and 2.
                    case Modulus::Small: m.assign(m.size(), 0), m[0] = 3 + 2 * static_cast<uint32_t>(round); break;
                    case Modulus::AllOnes: m.assign(m.size(), 0xFFFFFFFFu); break;
                    case Modulus::Even: m[0] &= ~1u; break;
                    case Modulus::Short:
                        // Keeps half of the digits, rounded up: 3 of 5, or 17 of 33. This is a
                        // second draw, and the first one has already moved the generator on.
                        m = randomDigits(c.n, (c.n + 1) / 2);
                        m[0] |= 1;
                        break;
                    }
                    std::vector<uint32_t> e = randomDigits(c.n, c.n);
                    switch (c.exponent)
                    {
                    case Exponent::Random: break;
                    case Exponent::Zero: e.assign(e.size(), 0); break;
                    case Exponent::One: e.assign(e.size(), 0), e[0] = 1; break;
                    case Exponent::AllOnes: e.assign(e.size(), 0xFFFFFFFFu); break;
                    case Exponent::TopBitOnly: e.assign(e.size(), 0), e.back() = 0x80000000u; break;
                    // At most 26 digits are random; the min keeps the lambda from writing past a
                    // shorter vector.
                    case Exponent::Short: e = randomDigits(c.n, std::min(c.n, 26)); break;
                    }
                    // Bases: random (often above the modulus), zero, and the modulus less one.
                    std::vector<uint32_t> x = randomDigits(c.n, c.n);
                    // A base of zero gives 0 for every exponent above zero. With Exponent::Zero
                    // the reference gives 0^0 = 1, and ModPower has to agree.
                    if (round == 1)
                        x.assign(x.size(), 0);
                    // The modulus less one is the largest reduced base and stands for -1. Its odd
                    // powers are the modulus less one again and its even powers are 1, if the
                    // modulus is above 1. For the Small row in round 2 this is 6 modulo 7, and the
                    // odd exponent 0xFFFFFFFF gives 6.
                    if (round == 2)
                        ZeMultiPrecision::SubtractDigit(x.data(), m.data(), 1, c.n);
                    // The filling uncovers upper digits that ModPower leaves unwritten, which
                    // matters most for the moduli One and Short, whose results end in zero digits
                    // at the top.
                    std::vector<uint32_t> y(static_cast<size_t>(c.n), 0xA5A5A5A5u);
                    // A failing ASSERT returns from the lambda, so the remaining cases of this
                    // tier are not run.
                    ASSERT_EQ(ZeMultiPrecision::ModPower(y.data(), x.data(), e.data(), m.data(), c.n), 0);
                    EXPECT_EQ(Hex(y.data(), c.n), Hex(PlainPower(x, e, m).data(), c.n));
                }
            }
        });
}

// Each row holds two separate checks: inverse is u^-1 mod v, which exists because u and v have no
// common factor, and gcd belongs to a and b. The texts are hexadecimal: the first row is gcd(12,
// 18) = 6, and a gcd of "12" means 18.
struct InverseCase
{
    int32_t n;
    const char* u;
    const char* v;
    const char* inverse;
    const char* a;
    const char* b;
    const char* gcd;
};

const InverseCase kInverseCases[] = {
    {1, "3", "B", "4", "C", "12", "6"}, // 3^-1 mod 11 = 4
    {1, "A6B0B09", "9618F99B", "64FAE1D0", "A9414068", "211C867E", "6"},
    {2, "97B46FCC519C19CA", "F231731CC9C6D235", "2FCB5DD0B79FE662", "5F91177ACF92AA5E", "8259716EABEC2064", "6"},
    {3, "B3DBCD3715BB0C1A229BE35E", "E4D445465A47161AB75F1C59", "98F4AE9BE54715809399BF46", "6417A6159C4CB2D94631D938",
     "76C1B53760F30C46B70744A6", "12"},
    {6, "198362726BF1A2BE1BA31A6B99A1143C6F7EC4E22F9B95B8", "86DEAC51D2B1F517CA7FB38AE0241BCBBFBDA12C607072E7",
     "17A1D208E6D44260F00958102494191379BF901C24473DD", "9C71212991C20FEA66BE9CFF785FE9582052DFE0340CDBBE",
     "27C9E8CB6563F9B90B227A6792C5BB7AB166B5B491402C6E", "6"},
    {10, "1B1B3EDE5FEF68959A6988D2DCE6FA90265D6C2888120FDF2FDBEC5BAFF1CE79955F6EE73DD6533B",
     "21919DA49C0D7DCBAD89EF59882EC99C05FA4E5D49C83E0D0B957A51FED046B80E4FFAB1EF2E21CB",
     "1E7D65BE54677E44447B2EA00FB20D6131868CC5B172F3FD802EBFC58E2FBFEF9AE1E1E6DB4536C6",
     "984FB0A680D1DE7275EFF1ABF47106213E20DABDEDD05A8F3C90635840CB26375372EC884AF93AB0",
     "59DC0D1C4EF0279500EA13DECB22C21AE17AFB3CCFA41EF3706C23B19812FB78CA2DDD549DBD636A", "6"},
};

TEST(ZeMultiPrecisionTest, ModInverseAndGreatestCommonDivisorMatchPython)
{
    for (const InverseCase& c : kInverseCases)
    {
        SCOPED_TRACE(c.v);
        const auto u = Digits(c.u, c.n);
        const auto v = Digits(c.v, c.n);
        // Both functions write to this buffer in turn. The divisors are short, so
        // GreatestCommonDivisor must clear the upper digits, or those of the inverse would still
        // be there.
        std::vector<uint32_t> out(static_cast<size_t>(c.n));
        EXPECT_EQ(ZeMultiPrecision::ModInverse(out.data(), u.data(), v.data(), c.n), 0);
        EXPECT_EQ(Hex(out.data(), c.n), c.inverse);
        const auto a = Digits(c.a, c.n);
        const auto b = Digits(c.b, c.n);
        EXPECT_EQ(ZeMultiPrecision::GreatestCommonDivisor(out.data(), a.data(), b.data(), c.n), 0);
        EXPECT_EQ(Hex(out.data(), c.n), c.gcd);
    }
}

TEST(ZeMultiPrecisionTest, EdgesOfTheWholeNumberFunctions)
{
    uint32_t ones[3] = {~0u, ~0u, ~0u};
    const uint32_t one[3] = {1, 0, 0};
    const uint32_t zero[3] = {0, 0, 0};
    uint32_t w[3];
    // 2^96 - 1 plus 1 carries through all three digits and leaves zero, with the carry as the
    // return value.
    EXPECT_EQ(ZeMultiPrecision::Add(w, ones, one, 3), 1u);
    EXPECT_EQ(Hex(w, 3), "0");
    // The opposite way round: 0 - 1 borrows from every digit and wraps to 2^96 - 1.
    EXPECT_EQ(ZeMultiPrecision::Subtract(w, zero, one, 3), 1u);
    EXPECT_EQ(Hex(w, 3), "FFFFFFFFFFFFFFFFFFFFFFFF");

    // Zero lengths give their -1 results without touching memory.
    EXPECT_EQ(ZeMultiPrecision::Equal(nullptr, nullptr, 0), -1);
    EXPECT_EQ(ZeMultiPrecision::IsZero(nullptr, 0), -1);
    EXPECT_EQ(ZeMultiPrecision::ModPower(nullptr, nullptr, nullptr, nullptr, 0), -1);
    // The divisor comes before the length, so this divides no digits by 3. The return value is the
    // remainder, hence 0 here and not -1.
    EXPECT_EQ(ZeMultiPrecision::DivideByDigit(nullptr, nullptr, 3, 0), 0u);
    // Counts up to the highest nonzero digit: {1, 0, 0} has one significant digit, and zero has
    // none.
    EXPECT_EQ(ZeMultiPrecision::SignificantDigits(zero, 3), 0);
    EXPECT_EQ(ZeMultiPrecision::SignificantDigits(one, 3), 1);
    EXPECT_EQ(ZeMultiPrecision::Equal(one, one, 3), 1);
    EXPECT_EQ(ZeMultiPrecision::IsZero(zero, 3), 1);
    EXPECT_EQ(ZeMultiPrecision::Compare(ones, one, 3), 1);
    EXPECT_EQ(ZeMultiPrecision::Compare(one, ones, 3), -1);
    // The single digit is the second argument and the length the third, as in the other functions
    // that take a digit.
    EXPECT_EQ(ZeMultiPrecision::CompareWithDigit(one, 1, 3), 0);
    EXPECT_EQ(ZeMultiPrecision::CompareWithDigit(ones, 1, 3), 1);
    EXPECT_EQ(ZeMultiPrecision::CompareWithDigit(zero, 1, 3), -1);

    // Shifts return what falls out; 32 or more bits do nothing.
    const uint32_t b[2] = {0x80000001u, 0xC0000000u};
    uint32_t a[2] = {9, 9};
    // The number is 0xC000000080000001. Its top bit falls out and is returned as the lowest bit,
    // 1, while bit 31 of the lower digit moves into bit 0 of the upper one.
    EXPECT_EQ(ZeMultiPrecision::ShiftLeft(a, b, 1, 2), 1u);
    EXPECT_EQ(Hex(a, 2), "8000000100000002");
    // Shifting right, the lost bit is returned at the top of the digit, so the 1 that falls out of
    // the lower digit appears as 0x80000000.
    EXPECT_EQ(ZeMultiPrecision::ShiftRight(a, b, 1, 2), 0x80000000u);
    EXPECT_EQ(Hex(a, 2), "6000000040000000");
    // A fresh value shows that the refused shift does not even copy b into a.
    a[0] = a[1] = 9;
    EXPECT_EQ(ZeMultiPrecision::ShiftLeft(a, b, 32, 2), 0u);
    EXPECT_EQ(a[0], 9u);

    // Copy of overlapping arrays.
    uint32_t overlap[4] = {1, 2, 3, 4};
    // Moves three digits up by one place, so {1, 2, 3, 4} becomes {1, 1, 2, 3}. A plain loop from
    // the lowest digit would read what it had just written and spread the 1 over the whole array.
    ZeMultiPrecision::Copy(overlap + 1, overlap, 3);
    EXPECT_EQ(overlap[1], 1u);
    EXPECT_EQ(overlap[3], 3u);
}

TEST(ZeMultiPrecisionTest, OneDigitFunctions)
{
    const auto u = Digits("FEDCBA9876543210F0E1D2C3", 3);
    std::vector<uint32_t> q(3);
    struct Case
    {
        uint32_t d;
        const char* q;
        uint32_t r;
    } cases[] = {
        // Expected values from Python: divmod(0xFEDCBA9876543210F0E1D2C3, d).
        {7, "2468ACF13579BE026B8DF989", 4},
        {0xFFFF, "FEDDB9762FCA61DB52BD", 0x2580},
        {1, "FEDCBA9876543210F0E1D2C3", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(ZeMultiPrecision::DivideByDigit(q.data(), u.data(), c.d, 3), c.r);
        EXPECT_EQ(Hex(q.data(), 3), c.q);
        EXPECT_EQ(ZeMultiPrecision::ModuloDigit(u.data(), c.d, 3), c.r);
        // The half-digit functions take divisors of up to 16 bits, and 0xFFFF is the largest. All
        // three rows pass this condition; a row with a bigger divisor would be checked with the
        // whole-digit functions alone.
        if (c.d < 65536)
        {
            EXPECT_EQ(ZeMultiPrecision::DivideByHalfDigit(q.data(), u.data(), c.d, 3), c.r);
            EXPECT_EQ(Hex(q.data(), 3), c.q);
            EXPECT_EQ(ZeMultiPrecision::DivideByHalfDigitBitwise(q.data(), u.data(), c.d, 3), c.r);
            EXPECT_EQ(Hex(q.data(), 3), c.q);
            EXPECT_EQ(ZeMultiPrecision::ModuloHalfDigitBitwise(u.data(), c.d, 3), c.r);
        }
    }
    // A zero divisor is answered with the remainder 0 and must not reach a hardware division.
    EXPECT_EQ(ZeMultiPrecision::DivideByDigit(q.data(), u.data(), 0, 3), 0u);
    EXPECT_EQ(ZeMultiPrecision::DivideByHalfDigit(q.data(), u.data(), 0, 3), 0u);

    std::vector<uint32_t> w(3);
    // Multiplying by 16 moves the number up by one hexadecimal character, so the leading F leaves
    // the three digits and is returned.
    EXPECT_EQ(ZeMultiPrecision::MultiplyByDigit(w.data(), u.data(), 0x10, 3), 0xFu);
    EXPECT_EQ(Hex(w.data(), 3), "EDCBA9876543210F0E1D2C30");
    // Multiplying by zero gives zero (an untouched w would keep a stale value).
    EXPECT_EQ(ZeMultiPrecision::MultiplyByDigit(w.data(), u.data(), 0, 3), 0u);
    EXPECT_EQ(Hex(w.data(), 3), "0");
    const uint32_t all[2] = {~0u, ~0u};
    // 2^64 - 1 plus 1 gives zero and carry 1. Taking 1 away again, in place, borrows through both
    // digits and brings all the ones back.
    EXPECT_EQ(ZeMultiPrecision::AddDigit(w.data(), all, 1, 2), 1u);
    EXPECT_EQ(ZeMultiPrecision::SubtractDigit(w.data(), w.data(), 1, 2), 1u);
    EXPECT_EQ(Hex(w.data(), 2), "FFFFFFFFFFFFFFFF");

    uint32_t p[2];
    // The largest product of two digits: (2^32 - 1)^2 = 2^64 - 2^33 + 1, which still fits in two
    // digits.
    ZeMultiPrecision::MultiplyDigits(p, 0xFFFFFFFFu, 0xFFFFFFFFu);
    EXPECT_EQ(Hex(p, 2), "FFFFFFFE00000001");

    uint32_t dq = 7;
    uint32_t dr = 7;
    const uint32_t twoDigits[2] = {0x12345678u, 0x90000000u};
    // 0x9000000012345678 divided by 0x80000000 is 0x120000000, one bit more than a digit holds.
    // The low 32 bits go to dq and the bit above them is the return value 1.
    EXPECT_EQ(ZeMultiPrecision::DivideDoubleDigit(&dq, &dr, twoDigits, 0x80000000u), 1);
    EXPECT_EQ(dq, 0x20000000u);
    EXPECT_EQ(dr, 0x12345678u);
    // The divisor must have its top bit set. 0x7FFFFFFF does not, so the call returns -1 and sets
    // both results to zero.
    EXPECT_EQ(ZeMultiPrecision::DivideDoubleDigit(&dq, &dr, twoDigits, 0x7FFFFFFFu), -1);
    EXPECT_EQ(dq | dr, 0u);
}

TEST(ZeMultiPrecisionTest, ProductExceeds)
{
    // The rows follow the question whether a * c is greater than b * 2^32 + d, with b as the high
    // digit and d as the low one. 65536 * 65536 is exactly 2^32, so b = 1 and d = 0 are equal and
    // give false; 0xFFFFFFFF squared is 0xFFFFFFFE00000001, which exceeds the last row by 1.
    struct Case
    {
        uint32_t a, b, c, d;
        bool expected;
    } cases[] = {
        {65536, 1, 65536, 0, false}, // equal
        {65536, 0, 65536, 0, true},
        {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu, 1, false},
        {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZeMultiPrecision::ProductExceeds(c.a, c.b, c.c, c.d), c.expected);
}

TEST(ZeMultiPrecisionTest, ProbablePrimes)
{
    // Trial division answers 0 as soon as a small prime divides the number, even if it is that
    // prime, so 3 and 107 count as not prime here and 109 is the first prime after them. 561 = 3 *
    // 11 * 17 is refused at this stage as well.
    struct Case
    {
        const char* name;
        const char* w;
        int32_t n;
        int32_t expected;
    } cases[] = {
        {"109", "6D", 1, 1},
        {"65537", "10001", 1, 1},
        {"2^61-1", "1FFFFFFFFFFFFFFF", 2, 1},
        {"2^127-1", "7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 4, 1},
        {"561 (trial division)", "231", 1, 0},
        {"107 divides itself", "6B", 1, 0},
        {"3 divides itself", "3", 1, 0},
        {"2 is even", "2", 1, 0},
        {"1", "1", 1, 0},
        {"0", "0", 1, 0},
        // 2^61-1 times 2^31-1 and the Carmichael number 41041 x 2^89-1 ... have no factor up to 107.
        {"(2^61-1)(2^89-1)", "3FFFFFFFFFFFFFFDFFFFFFE000000000000001", 5, 0},
        {"(2^31-1)^2", "3FFFFFFF00000001", 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto w = Digits(c.w, c.n);
        EXPECT_EQ(ZeMultiPrecision::IsProbablePrime(w.data(), c.n, 20), c.expected);
    }
}

TEST(ZeMultiPrecisionTest, SizesBeyondTheBuffersAreRefused)
{
    std::vector<uint32_t> big(ZeMultiPrecision::kMaxDigits + 1, 1);
    std::vector<uint32_t> out(ZeMultiPrecision::kMaxDigits + 1, 7);
    // The modular functions and the primality test have their own limit, kMaxModularDigits; Divide
    // is held to kMaxDigits.
    const int32_t tooLong = ZeMultiPrecision::kMaxModularDigits + 1;
    EXPECT_THROW(ZeMultiPrecision::ModPower(out.data(), big.data(), big.data(), big.data(), tooLong), ZeException);
    EXPECT_THROW(ZeMultiPrecision::ModMultiply(out.data(), big.data(), big.data(), big.data(), tooLong), ZeException);
    EXPECT_THROW(ZeMultiPrecision::IsProbablePrime(big.data(), tooLong, 1), ZeException);
    EXPECT_THROW(
        ZeMultiPrecision::Divide(out.data(), out.data(), big.data(), ZeMultiPrecision::kMaxDigits + 1, big.data(), 2),
        ZeException);
    EXPECT_EQ(out[0], 7u); // refused before anything was written
    // The largest sizes are accepted.
    std::vector<uint32_t> y(ZeMultiPrecision::kMaxModularDigits);
    std::vector<uint32_t> m(ZeMultiPrecision::kMaxModularDigits, 0xFFFFFFFFu);
    std::vector<uint32_t> x(ZeMultiPrecision::kMaxModularDigits, 3);
    // Only the lowest digit is 3 and the others are zero, so the exponent is the number 3 and the
    // call stays quick. In x, by contrast, every digit is 3.
    const uint32_t e[ZeMultiPrecision::kMaxModularDigits] = {3};
    EXPECT_EQ(ZeMultiPrecision::ModPower(y.data(), x.data(), e, m.data(), ZeMultiPrecision::kMaxModularDigits), 0);
}

TEST(ZeBigIntegerTest, SetByteSizeGrowsWithZerosAndShrinksInPlace)
{
    ZeBigInteger number;
    // Sizes in bytes are rounded up to whole digits of 4 bytes, so 5 bytes take 2 digits.
    number.SetByteSize(5);
    EXPECT_EQ(number.GetDigitCount(), 2);
    number.GetDigits()[0] = 11;
    number.GetDigits()[1] = 22;
    number.SetByteSize(12);
    EXPECT_EQ(number.GetDigitCount(), 3);
    EXPECT_EQ(number.GetDigits()[2], 0u);
    EXPECT_EQ(number.GetDigits()[1], 22u);
    // Shrinking lowers the count but keeps the storage, so the capacity remains at 3 digits.
    number.SetByteSize(4);
    EXPECT_EQ(number.GetDigitCount(), 1);
    EXPECT_EQ(number.GetCapacity(), 3);
    // One byte above the limit already rounds up to kMaxDigits + 1 digits. The size is checked
    // before the number is changed, so the count is still 1 afterwards.
    EXPECT_THROW(number.SetByteSize(4 * ZeMultiPrecision::kMaxDigits + 1), ZeException);
    EXPECT_EQ(number.GetDigitCount(), 1);
}

TEST(ZeBigIntegerTest, StreamsDigitsLittleEndianAndRefusesShortReads)
{
    ZeBigInteger number;
    number.SetByteSize(8);
    number.GetDigits()[0] = 0x04030201u;
    number.GetDigits()[1] = 0x08070605u;
    ZeTestByteStream memory;
    number.WriteToStream(memory);
    EXPECT_EQ(memory.output, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    // Five bytes are enough for digit 0 but not for all 8. If they were stored as they arrived,
    // digit 0 would be 0x09090909; the check after the catch block shows that a failed read leaves
    // it as it was.
    ZeTestByteStream shortStream({9, 9, 9, 9, 9});
    try
    {
        number.ReadFromStream(shortStream);
        // Reached only if nothing was thrown. FAIL records the failure and returns from the test;
        // it does not go through the catch block.
        FAIL();
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetCode(), 256);
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Could not read the required data from stream.");
    }
    EXPECT_EQ(number.GetDigits()[0], 0x04030201u);
}

TEST(ZeBigIntegerTest, RandomPrimesAndArithmetic)
{
    // It has no digits until SetByteSize is called, and MakeRandomPrime must refuse that state
    // because the size of the prime comes from the digit count.
    ZeBigInteger empty;
    try
    {
        empty.MakeRandomPrime(5);
        FAIL();
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Big integer object has not been initialized.");
    }
    ZeBigInteger p;
    p.SetByteSize(16);
    p.MakeRandomPrime(20);
    // Digit 3 is the top one of the 16 bytes, and its two highest bits are set. The prime is thus
    // at least 0.75 * 2^128, and the product of two such primes at least 0.5625 * 2^256, which
    // always has the full 256 bits.
    EXPECT_EQ(p.GetDigits()[3] >> 30, 3u);
    EXPECT_EQ(ZeMultiPrecision::IsProbablePrime(p.GetDigits(), 4, 20), 1);

    // Multiply resizes the factors to the larger count and the product to twice that.
    ZeBigInteger a;
    ZeBigInteger b;
    a.SetByteSize(4);
    b.SetByteSize(8);
    a.GetDigits()[0] = 0xFFFFFFFFu;
    b.GetDigits()[0] = 0xFFFFFFFFu;
    ZeBigInteger product;
    // The factors are changed too: a grows from 1 digit to 2 with its value kept. The product then
    // has 4 digits, the upper two of them zero, which Hex leaves out.
    product.Multiply(a, b);
    EXPECT_EQ(a.GetDigitCount(), 2);
    EXPECT_EQ(product.GetDigitCount(), 4);
    EXPECT_EQ(Hex(product.GetDigits(), 4), "FFFFFFFE00000001");
}
} // namespace
