#pragma once
// The movie list box and the destination edit as the entries the Extract
// command copies.

#include "output/ExtractMovies.h"

class QLineEdit;

namespace torvane {

class CExListBox;

class ListBoxEntrySource final : public ExtractEntrySource {
public:
    ListBoxEntrySource(const CExListBox &list, const QLineEdit &destination)
        : m_list(list), m_destination(destination)
    {
    }

    int count() const override;
    bool isChecked(int index) const override;
    const embed_headinf *record(int index) const override;
    QString text(int index) const override;
    QString destination() const override;

private:
    const CExListBox &m_list;
    const QLineEdit &m_destination;
};

} // namespace torvane
