/*
 * Supplies the one constant CSS text that gives an exported page its screen, narrow-window and
 * print looks. The shared palette sits in custom properties on :root, while --c, --tint and --deep
 * are read here but set nowhere in the sheet, so the markup has to put them on the coloured
 * elements or on an ancestor. The rules bind to the page by class name alone, so a class renamed
 * on one side silently loses its styling. Later rules refine earlier ones of equal weight, which
 * makes the order of the lines part of the behaviour.
 */
#include "export/ExportHTML.h"

using namespace Qt::StringLiterals;

namespace lumetra::ExportHTML {

// Colours are plain values: the page must render in browsers without color-mix().
const QString &styleSheet()
{
    // Keep the order when editing. "ul.compact" has the same specificity as "ul.fiche" and must
    // follow it to replace the grid with a block, and it is positioned against "article.activity",
    // which is relative for that reason. The two @media blocks come last because a media query
    // adds no specificity. In print, the margins of main drop to zero since @page supplies them,
    // exact colour adjustment keeps the tinted backgrounds, and "section.moment" starts a new
    // page. The "css" delimiter lets the text hold quotes and parentheses without escapes.
    static const QString sheet =
        uR"css(:root{color-scheme:light;--ink:#1f2933;--muted:#667085;--line:#e4e7ec;--soft:#f5f6f8;--accent:#2f6fd6}
*{box-sizing:border-box}
body{margin:0;background:#eceef2;color:var(--ink);font:15.5px/1.6 -apple-system,BlinkMacSystemFont,"Segoe UI",Roboto,"Helvetica Neue",Arial,sans-serif}
main{max-width:920px;margin:40px auto;background:#fff;border-radius:20px;box-shadow:0 1px 2px rgba(16,24,40,.06),0 12px 32px rgba(16,24,40,.08);padding:56px 64px 40px}
.eyebrow{font-size:12px;font-weight:650;text-transform:uppercase;letter-spacing:.08em;color:var(--muted)}
h1{font-size:36px;line-height:1.15;margin:6px 0 14px;letter-spacing:-.01em}
h2{font-size:25px;line-height:1.25;margin:0 0 10px}
h3{margin:0}
section{margin-top:46px}
section.intro h2{font-size:19px;padding-bottom:6px;border-bottom:1px solid var(--line)}
.summary{display:flex;flex-wrap:wrap;gap:8px;margin:0 0 22px}
.summary span{border-radius:999px;background:var(--soft);font-size:14px;font-weight:600;padding:4px 12px}
ul.facts,ul.fiche{list-style:none;padding:0;margin:0 0 18px;display:grid;gap:10px}
ul.facts{grid-template-columns:repeat(auto-fill,minmax(190px,1fr))}
ul.facts li{background:var(--soft);border-radius:14px;padding:10px 14px}
ul.fiche{grid-template-columns:repeat(auto-fill,minmax(122px,1fr));gap:8px;margin:12px 0}
ul.fiche li{background:var(--soft);border-radius:12px;padding:8px 12px}
ul.fiche li.wide{grid-column:1/-1}
ul.facts strong,ul.fiche strong{display:block;font-size:11px;text-transform:uppercase;letter-spacing:.06em;color:var(--muted);font-weight:650}
.timeline{display:flex;gap:2px;height:16px;border-radius:999px;overflow:hidden;margin:24px 0 10px}
.timeline span{background:var(--c);min-width:4px}
.legend{display:flex;flex-wrap:wrap;gap:6px 18px;font-size:13.5px;color:var(--muted);margin-bottom:22px}
.legend i{display:inline-block;width:11px;height:11px;border-radius:3px;background:var(--c);margin-right:6px;vertical-align:-1px}
.legend b{color:var(--ink)}
table.overview{width:100%;border-collapse:collapse;font-size:14.5px;margin-bottom:8px}
table.overview th{text-align:left;font-size:11px;text-transform:uppercase;letter-spacing:.06em;color:var(--muted);font-weight:650;border-bottom:1px solid var(--line);padding:6px 8px}
table.overview td{border-bottom:1px solid var(--line);padding:8px;vertical-align:top}
table.overview .time{text-align:right;white-space:nowrap;font-variant-numeric:tabular-nums}
.dots{display:inline-flex;flex-wrap:wrap;gap:4px}
.dots i{display:inline-block;width:12px;height:12px;border-radius:3px;background:var(--c)}
.num{color:var(--muted);font-variant-numeric:tabular-nums}
section.moment{padding-top:26px;border-top:3px solid var(--ink)}
.moment-meta{color:var(--muted);margin:0 0 18px}
.panels{display:grid;grid-template-columns:repeat(auto-fit,minmax(260px,1fr));gap:12px;margin:0 0 18px}
.panel{background:var(--soft);border-radius:14px;padding:14px 18px}
.panel h3{font-size:11.5px;text-transform:uppercase;letter-spacing:.06em;color:var(--muted);margin-bottom:4px}
.teacher-notes{background:#fff8e6;margin-top:18px}
article.activity{border:1px solid var(--line);border-left:6px solid var(--c);border-radius:14px;padding:18px 22px;margin:0 0 16px;position:relative}
article.activity h3{display:flex;align-items:center;gap:10px;font-size:18px}
.badge{display:inline-block;min-width:44px;text-align:center;border-radius:999px;background:var(--tint);color:var(--deep);font-weight:700;font-size:13px;padding:2px 10px;font-variant-numeric:tabular-nums}
.step-title{font-size:16px;font-weight:650;margin:8px 0 0}
ul.compact{position:absolute;top:16px;right:18px;margin:0;display:block}
ul.compact li{border-radius:999px;padding:2px 12px;font-weight:600;font-size:13px}
ul.compact strong{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap}
.label{font-size:11.5px;text-transform:uppercase;letter-spacing:.06em;color:var(--muted);margin:14px 0 2px}
.consignes{background:var(--tint);border-radius:12px;padding:4px 16px 8px;margin-top:12px}
.consignes .label{color:var(--deep)}
.md p,.md ul,.md ol{margin:4px 0 8px}
.md ul,.md ol{padding-left:22px}
.md blockquote{margin:6px 0;padding:0 0 0 12px;border-left:3px solid #d0d5dd;color:#475467}
.md h5{font-size:15.5px;color:#475467;margin:10px 0 2px}
.md h6{font-size:14.5px;color:#475467;margin:10px 0 2px}
.md code{font-family:ui-monospace,SFMono-Regular,Menlo,Consolas,"Liberation Mono",monospace;font-size:.9em;background:#f2f4f7;border-radius:4px;padding:1px 4px}
.md.muted{color:#667085}
.math-block{overflow-x:auto}
a{color:var(--accent);text-decoration-thickness:1px;text-underline-offset:2px}
.vh{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap}
footer{margin-top:52px;padding-top:12px;border-top:1px solid var(--line);font-size:12.5px;color:var(--muted)}
@media (max-width:720px){main{margin:0;border-radius:0;padding:28px 18px}h1{font-size:28px}article.activity{padding:16px}}
@media print{@page{margin:15mm 14mm}*{-webkit-print-color-adjust:exact;print-color-adjust:exact}body{background:#fff;font-size:10.5pt}main{max-width:none;margin:0;border-radius:0;box-shadow:none;padding:0}h1,h2,h3,.label{break-after:avoid}article.activity,.panel,tr{break-inside:avoid}section.moment{break-before:page;border-top:0}}
)css"_s;
    // The sheet is a function-local static, so it is set up on the first call, with initialisation
    // that C++ makes thread-safe, and later calls hand back the same object. The reference stays
    // valid until static objects are destroyed at exit, so a caller can insert it in a page
    // without a copy of its own. It is const because every page shares it: a value that varies by
    // page or by activity belongs in the markup, through a custom property, and not in this text.
    return sheet;
}

} // namespace lumetra::ExportHTML
