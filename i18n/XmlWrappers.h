#pragma once
// Read access to an XML document for the language list: the root element,
// its child nodes and their attributes, nothing more.
//
// QDomDocument stands behind it. It drops white-space-only text between
// elements, keeps comments, processing instructions, CDATA and other text as
// nodes, resolves entity and character references and never fetches an
// external entity or DTD.

#include <QDomDocument>
#include <QDomNode>
#include <QString>

namespace torvane {

class CXmlNodeWrapper {
public:
    CXmlNodeWrapper() = default;
    explicit CXmlNodeWrapper(const QDomNode &node);
    virtual ~CXmlNodeWrapper() = default;
    CXmlNodeWrapper(const CXmlNodeWrapper &) = default;
    CXmlNodeWrapper &operator=(const CXmlNodeWrapper &) = default;

    // True when the wrapper holds a node.
    bool IsValid() const;

    // Child nodes of every kind; 0 for an empty wrapper.
    int NumNodes() const;
    // Child `index`, or an empty wrapper when there is none.
    CXmlNodeWrapper GetNode(int index) const;

    // Attributes; 0 for an empty wrapper or a node that is not an element.
    int NumAttributes() const;
    // Name (exactly as written, prefix included) and value of attribute
    // `index`; empty when there is no such attribute.
    QString GetAttribName(int index) const;
    QString GetAttribVal(int index) const;

private:
    QDomNode m_node;
};

class CXmlDocumentWrapper {
public:
    CXmlDocumentWrapper() = default;
    virtual ~CXmlDocumentWrapper() = default;
    CXmlDocumentWrapper(const CXmlDocumentWrapper &) = delete;
    CXmlDocumentWrapper &operator=(const CXmlDocumentWrapper &) = delete;

    // Loads the file at `path`. False when it cannot be read, is not
    // well-formed, or declares entities (refused so that no document can
    // expand itself without bound); the document then has no root.
    bool Load(const QString &path);
    // Same, from bytes in memory.
    bool LoadXml(const QByteArray &content);

    // The root element; an empty wrapper when there is none.
    CXmlNodeWrapper GetRootElement() const;

private:
    QDomDocument m_doc;
};

} // namespace torvane
