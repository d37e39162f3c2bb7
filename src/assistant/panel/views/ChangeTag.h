#pragma once

#include "model/ProposalDiff.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <optional>

namespace lumetra {

// The colour, change-list symbol and tag text of each kind of change; one table for the list,
// the tags and the highlight.
namespace ChangeKinds {
QColor color(ProposalDiff::Kind kind);
QString symbol(ProposalDiff::Kind kind);
// Translated, as written (not upper case).
QString tagText(ProposalDiff::Kind kind);
} // namespace ChangeKinds

// The small capsule naming the kind of a change, in upper case.
class ChangeTag : public QLabel
{
    Q_OBJECT
public:
    explicit ChangeTag(ProposalDiff::Kind kind, QWidget *parent = nullptr);

    ProposalDiff::Kind kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProposalDiff::Kind m_kind;
};

// A view tinted and marked with a bar for the kind of its change; see changeHighlight().
class ChangeHighlight : public QWidget
{
    Q_OBJECT
public:
    ChangeHighlight(QWidget *content, ProposalDiff::Kind kind, QWidget *parent = nullptr);

    ProposalDiff::Kind kind() const { return m_kind; }
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content = nullptr;
    ProposalDiff::Kind m_kind;
};

// `content` itself when the kind is absent, else a ChangeHighlight holding it.
QWidget *changeHighlight(QWidget *content, std::optional<ProposalDiff::Kind> kind);

} // namespace lumetra
