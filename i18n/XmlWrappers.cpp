#include "i18n/XmlWrappers.h"

#include <QDomNamedNodeMap>
#include <QDomNodeList>
#include <QFile>
#include <QXmlStreamReader>

namespace torvane {

CXmlNodeWrapper::CXmlNodeWrapper(const QDomNode &node) : m_node(node) {}

bool CXmlNodeWrapper::IsValid() const
{
    return !m_node.isNull();
}

int CXmlNodeWrapper::NumNodes() const
{
    return IsValid() ? m_node.childNodes().count() : 0;
}

CXmlNodeWrapper CXmlNodeWrapper::GetNode(int index) const
{
    if (!IsValid() || index < 0)
        return {};
    return CXmlNodeWrapper(m_node.childNodes().item(index));
}

int CXmlNodeWrapper::NumAttributes() const
{
    return m_node.isElement() ? m_node.attributes().count() : 0;
}

QString CXmlNodeWrapper::GetAttribName(int index) const
{
    if (index < 0 || index >= NumAttributes())
        return {};
    const QDomNode item = m_node.attributes().item(index);
    return item.isAttr() ? item.nodeName() : QString();
}

QString CXmlNodeWrapper::GetAttribVal(int index) const
{
    if (index < 0 || index >= NumAttributes())
        return {};
    const QDomNode item = m_node.attributes().item(index);
    return item.isAttr() ? item.toAttr().value() : QString();
}

namespace {

// QXmlStreamReader caps the growth of one entity, but a document may still
// reference a large entity many thousand times. The language list has no use
// for entity declarations, so a document that makes any is refused before
// the DOM is built.
bool DeclaresEntities(const QByteArray &content)
{
    QXmlStreamReader reader(content);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return !reader.entityDeclarations().isEmpty()
                || reader.text().contains(QLatin1StringView("<!ENTITY"));
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
    return false;
}

} // namespace

bool CXmlDocumentWrapper::LoadXml(const QByteArray &content)
{
    // A failed parse leaves the part read so far in a QDomDocument; the
    // caller must see no root at all.
    m_doc = QDomDocument();
    if (DeclaresEntities(content))
        return false;
    QDomDocument parsed;
    if (!parsed.setContent(content, false))
        return false;
    m_doc = parsed;
    return true;
}

bool CXmlDocumentWrapper::Load(const QString &path)
{
    m_doc = QDomDocument();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    return LoadXml(content);
}

CXmlNodeWrapper CXmlDocumentWrapper::GetRootElement() const
{
    return CXmlNodeWrapper(m_doc.documentElement());
}

} // namespace torvane
