/*
 * Serves members from a first reader and turns to 7-Zip for those it fails on. The listing shown
 * is the first reader's, so each failed member has to be matched to an entry of 7-Zip's own
 * listing before it can be unpacked there. The whole-member and the piecewise path follow the same
 * order: first reader, match, 7-Zip, then an error joining both messages. They share the 7-Zip
 * container, which is opened at most once.
 */
#include "containers/FallbackContainer.h"

#include "containers/ContainersLog.h"
#include "containers/SevenZipContainer.h"

namespace torvane {

FallbackContainer::FallbackContainer(std::unique_ptr<Container> first, ContainerFormat format, ContainerBytes bytes)
    : m_first(std::move(first))
    , m_format(format)
    , m_bytes(std::move(bytes))
{
    setMembers(m_first->members(), m_first->membersCut());
    setError(m_first->lastError());
}

FallbackContainer::~FallbackContainer() = default;

const ContainerMember *FallbackContainer::secondFor(const ContainerMember &member)
{
    // Set before the attempt, so a container 7-Zip cannot open is not tried again for every
    // failing member.
    if (!m_triedSecond) {
        m_triedSecond = true;
        auto second = std::make_unique<SevenZipContainer>(m_format, m_bytes.sameRange());
        if (second->open()) {
            m_second = std::move(second);
            for (const ContainerMember &listed : m_second->members())
                m_secondByName[listed.name].push_back(listed.index);
        } else {
            qCDebug(lcContainers).noquote() << "7-Zip cannot stand in for" << m_first->backendName() << ":"
                                            << second->lastError();
        }
    }
    if (!m_second)
        return nullptr;
    // The same name's how-manieth member in the first listing is taken for
    // the same one in 7-Zip's.
    qsizetype occurrence = 0;
    // With members "a", "b", "a", the one at index 2 has occurrence 1 and gets the second "a" of
    // 7-Zip's listing.
    for (qsizetype i = 0; i < member.index && i < m_members.size(); ++i)
        occurrence += m_members.at(i).name == member.name ? 1 : 0;
    const QList<qsizetype> same = m_secondByName.value(member.name);
    if (occurrence >= same.size())
        return nullptr;
    const ContainerMember &found = m_second->members().at(same.at(occurrence));
    // A differing size suggests another member under the same name, so it is refused; a negative
    // size in the first listing cannot be compared and is let through.
    return found.size == member.size || member.size < 0 ? &found : nullptr;
}

std::optional<QByteArray> FallbackContainer::unpackWhole(const ContainerMember &member, int64_t maxSize)
{
    // Cleared first and set only from the first reader, so it stays empty after a failure or when
    // 7-Zip supplied the content.
    m_lastUnpackedAt.reset();
    if (!outputCap(member, maxSize))
        return std::nullopt;
    if (std::optional<QByteArray> content = m_first->unpack(member, maxSize)) {
        m_lastUnpackedAt = m_first->lastUnpackedAt();
        return content;
    }
    const QString firstError = m_first->lastError();
    const ContainerMember *stand = secondFor(member);
    if (!stand) {
        setError(firstError);
        return std::nullopt;
    }
    if (std::optional<QByteArray> content = m_second->unpack(*stand, maxSize))
        return content;
    // 7-Zip's own errors name it already.
    setError(QStringLiteral("%1; %2").arg(firstError, m_second->lastError()));
    return std::nullopt;
}

namespace {

// Tells whether a sink was handed anything.
class Counted final : public MemberByteSink {
public:
    // The wrapped sink is borrowed and must outlive this object.
    explicit Counted(MemberByteSink &sink) : m_sink(sink) {}
    bool take(ByteView piece) override
    {
        // Stays set even after a restart, and counts a piece the sink refuses: at worst the sink
        // is asked to restart once more than needed.
        m_handed = m_handed || piece.size() > 0;
        return m_sink.take(piece);
    }
    bool restart() override { return m_sink.restart(); }
    bool handed() const { return m_handed; }

private:
    MemberByteSink &m_sink;
    bool m_handed = false;
};

} // namespace

bool FallbackContainer::stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink)
{
    m_lastUnpackedAt.reset();
    if (!outputCap(member, maxSize))
        return false;
    Counted counted(sink);
    if (m_first->stream(member, maxSize, counted)) {
        m_lastUnpackedAt = m_first->lastUnpackedAt();
        return true;
    }
    const QString firstError = m_first->lastError();
    const ContainerMember *stand = secondFor(member);
    // The order matters: the sink is restarted only when 7-Zip has a match and bytes were already
    // handed over. A sink that cannot restart must not get 7-Zip's output appended to a partial
    // member, so the first error stands.
    if (!stand || (counted.handed() && !sink.restart())) {
        setError(firstError);
        return false;
    }
    if (m_second->stream(*stand, maxSize, sink))
        return true;
    setError(QStringLiteral("%1; %2").arg(firstError, m_second->lastError()));
    return false;
}

} // namespace torvane
