#pragma once

#include "richtext/FormulaImages.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <optional>

class QWebEnginePage;
class QWebEngineView;

namespace lumetra {

// Typesets formulas with the bundled KaTeX in one hidden web page of this process, made on the
// first formula. The page draws black on white; the image is that coverage in the asked colour. A
// formula KaTeX refuses, or one that does not come through in time, gives a null image. Only the
// typesetting helper (lumetra-typesetter) hosts it, so that the application never holds the web
// engine for formulas; it must go before the application object.
class KaTeXPage : public QObject, public FormulaTypesetter
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 10000;

    explicit KaTeXPage(QObject *parent = nullptr);
    ~KaTeXPage() override;

    void typeset(const FormulaImageKey &key, Done done) override;

    // Loads the typesetting page into `page`, the renderer and its fonts read from the
    // resources as the formulas need them.
    static void load(QWebEnginePage *page);

private:
    struct Job
    {
        FormulaImageKey key;
        Done done;
        int sequence = 0;
        QRectF box;
        qreal baseline = 0;
    };

    void makePage();
    void begin();
    void measure();
    void grabWhenDrawn();
    void complete(FormulaImage image);
    void retry(void (KaTeXPage::*step)());

    QPointer<QWebEngineView> m_view;
    bool m_loaded = false;
    std::optional<Job> m_job;
    int m_sequence = 0;
    int m_marks = 0;
    QElapsedTimer m_clock;
};

} // namespace lumetra
