#pragma once

#include "site/library/views/SiteLibraryShellView.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace lumetra {

// The account window's content: the library, the session store's storage warning in a bar at
// the bottom, and the account model's messages in an alert whose close clears them.
class SiteAccountView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int focusDelayMs = 250;

    SiteAccountView(SiteAccountModel &model, OrganizationStore &organization,
                    SiteLibraryShellView::Hooks hooks = {}, QWidget *parent = nullptr);

    SiteLibraryShellView *library() const { return m_library; }
    QWidget *storageBar() const { return m_bar; }
    QLabel *storageText() const { return m_barText; }
    QMessageBox *alert() const { return m_alert; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    SiteAccountModel &m_model;
    SiteLibraryShellView *m_library = nullptr;
    QWidget *m_bar = nullptr;
    QLabel *m_barText = nullptr;
    QPointer<QMessageBox> m_alert;
};

} // namespace lumetra
