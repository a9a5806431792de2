#include "support/RarFilterStream.h"

#include <vector>

namespace torvane::test {

namespace {

// RAR's LZ and filter streams are read most significant bit first.
class BitWriter
{
public:
    void put(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            m_bits.push_back(((value >> i) & 1) != 0);
    }

    void putBytes(const QByteArray &bytes)
    {
        for (char c : bytes)
            put(static_cast<uint8_t>(c), 8);
    }

    QByteArray bytes() const
    {
        QByteArray out((static_cast<qsizetype>(m_bits.size()) + 7) / 8, '\0');
        for (size_t i = 0; i < m_bits.size(); ++i) {
            if (m_bits[i])
                out[static_cast<qsizetype>(i / 8)] |= static_cast<char>(0x80 >> (i % 8));
        }
        return out;
    }

private:
    std::vector<bool> m_bits;
};

// A filter VM number in its longest form: selector 3, then 32 bits.
void putVmNumber32(BitWriter &bits, uint32_t value)
{
    bits.put(3, 2);
    bits.put(value, 32);
}

// A filter VM number below 16: selector 0, then 4 bits.
void putVmNumber4(BitWriter &bits, uint32_t value)
{
    bits.put(0, 2);
    bits.put(value, 4);
}

// The program: a check byte (XOR of the rest), then "has static data" and
// the static data length less one.
QByteArray filterProgram(uint32_t staticDataLength)
{
    BitWriter bits;
    bits.put(1, 1);
    putVmNumber32(bits, staticDataLength - 1);
    const QByteArray body = bits.bytes();
    char check = 0;
    for (char c : body)
        check = static_cast<char>(check ^ c);
    return check + body;
}

// The filter definition: block start 0, no block length or registers, and a
// new program of the given bytes.
QByteArray filterDefinition(const QByteArray &program)
{
    BitWriter bits;
    putVmNumber4(bits, 0);
    putVmNumber4(bits, static_cast<uint32_t>(program.size()));
    bits.putBytes(program);
    return bits.bytes();
}

QByteArray filterStream(uint32_t staticDataLength)
{
    const QByteArray definition = filterDefinition(filterProgram(staticDataLength));

    BitWriter bits;
    bits.put(0, 1);  // an LZ block, not PPMd
    bits.put(0, 1);  // fresh tables
    // Precode: symbols 1 ("length + 1") and 19 ("run of zeros, 7-bit
    // count") get one-bit codes 0 and 1.
    for (int symbol = 0; symbol < 20; ++symbol)
        bits.put(symbol == 1 || symbol == 19 ? 1 : 0, 4);
    auto zeros = [&bits](uint32_t run) { bits.put(1, 1); bits.put(run - 11, 7); };
    // Of the 404 code lengths, only main symbols 256 and 257 get length 1.
    zeros(128);
    zeros(128);
    bits.put(0, 1);
    bits.put(0, 1);
    zeros(138);
    zeros(11);
    bits.put(1, 1);  // main symbol 257: a filter definition follows
    // Its flags give the length as the next byte + 7.
    bits.put(0x06, 8);
    bits.put(static_cast<uint32_t>(definition.size() - 7), 8);
    bits.putBytes(definition);
    return bits.bytes() + QByteArray(8, '\0');
}

} // namespace

RarWriterMember Rar29FilterMember(const QByteArray &name, uint32_t staticDataLength, uint64_t unpackedSize)
{
    RarWriterMember member;
    member.name = name;
    member.data = filterStream(staticDataLength);
    member.unpackVersion = 29;
    member.method = 0x33;
    member.unpackedSize = unpackedSize;
    return member;
}

} // namespace torvane::test
