/*
 * Supplies the formula popover with its LaTeX templates and with the two string steps applied to
 * the code being composed. categories() rebuilds the whole table from literals, appended() joins a
 * chosen template to the code so far, and previewText() puts dollar delimiters around the result.
 * The functions share no state and can be called in any order.
 */
#include "richtext/MathPalette.h"

#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra::MathPalette {

QList<MathCategory> categories()
{
    // Only the label passes through translation; the LaTeX code is stored as written, so a
    // template inserts the same formula in every interface language.
    const auto t = [](const QString &label, const QString &code) {
        return MathTemplate{L10n::tr(label), code};
    };
    // Greek entries skip the translating lambda: the command word itself is the label, and a
    // backslash in front makes the code, so "alpha" gives "\alpha".
    QList<MathTemplate> greek;
    for (const QString &letter : {u"alpha"_s, u"beta"_s, u"gamma"_s, u"delta"_s, u"theta"_s,
                                  u"lambda"_s, u"mu"_s, u"pi"_s, u"sigma"_s, u"phi"_s, u"omega"_s})
        greek.append({letter, u"\\"_s + letter});
    return {
        {L10n::tr(u"Essentiels"_s),
         {t(u"Fraction"_s, u"\\frac{a}{b}"_s), t(u"Racine carrée"_s, u"\\sqrt{x}"_s),
          t(u"Puissance"_s, u"x^{n}"_s), t(u"Indice"_s, u"x_{n}"_s),
          t(u"Parenthèses ajustables"_s, u"\\left(x\\right)"_s),
          t(u"Valeur absolue"_s, u"\\left|x\\right|"_s)}},
        {L10n::tr(u"Opérateurs"_s),
         {t(u"Somme"_s, u"\\sum_{i=1}^{n}"_s), t(u"Produit"_s, u"\\prod_{i=1}^{n}"_s),
          t(u"Intégrale"_s, u"\\int_{a}^{b} f(x)\\,dx"_s),
          t(u"Limite"_s, u"\\lim_{x \\to a} f(x)"_s), t(u"Dérivée"_s, u"\\frac{d}{dx}f(x)"_s),
          t(u"Dérivée partielle"_s, u"\\frac{\\partial f}{\\partial x}"_s)}},
        {L10n::tr(u"Relations"_s),
         {t(u"Inférieur ou égal"_s, u"a \\le b"_s), t(u"Supérieur ou égal"_s, u"a \\ge b"_s),
          t(u"Différent de"_s, u"a \\ne b"_s), t(u"Approximativement égal"_s, u"a \\approx b"_s),
          t(u"Équivalence"_s, u"a \\equiv b"_s), t(u"Implication"_s, u"a \\Rightarrow b"_s)}},
        {L10n::tr(u"Ensembles"_s),
         {t(u"Entiers naturels"_s, u"\\mathbb{N}"_s), t(u"Entiers relatifs"_s, u"\\mathbb{Z}"_s),
          t(u"Rationnels"_s, u"\\mathbb{Q}"_s), t(u"Réels"_s, u"\\mathbb{R}"_s),
          t(u"Appartient à"_s, u"x \\in A"_s), t(u"N’appartient pas à"_s, u"x \\notin A"_s),
          t(u"Est inclus dans"_s, u"A \\subset B"_s), t(u"Union"_s, u"A \\cup B"_s),
          t(u"Intersection"_s, u"A \\cap B"_s), t(u"Ensemble vide"_s, u"\\varnothing"_s)}},
        {L10n::tr(u"Grec"_s), greek},
        {L10n::tr(u"Structures"_s),
         {t(u"Coefficient binomial"_s, u"\\binom{n}{k}"_s), t(u"Vecteur"_s, u"\\vec{u}"_s),
          t(u"Définition par cas"_s, u"\\begin{cases} y=x+1 \\\\ y=2x \\end{cases}"_s),
          t(u"Matrice"_s, u"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}"_s),
          t(u"Équations alignées"_s, u"\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}"_s),
          t(u"Segment"_s, u"\\overline{AB}"_s)}},
    };
}

QString appended(const QString &code, const QString &templateCode)
{
    // The space keeps a trailing command apart from what follows: "\pi" and "x^{n}" give "\pi
    // x^{n}", where plain joining would produce the different command "\pix".
    if (!code.isEmpty() && !code.endsWith(u' '))
        return code + u' ' + templateCode;
    return code + templateCode;
}

QString previewText(const QString &code, bool block)
{
    // Trimming serves this test only; outer spaces of non-blank code are kept between the
    // delimiters.
    if (code.trimmed().isEmpty())
        return {};
    // The block form puts each "$$" on its own line because RichText::blocks() recognises display
    // math only by such lines.
    return block ? u"$$\n"_s + code + u"\n$$"_s : u"$"_s + code + u"$"_s;
}

} // namespace lumetra::MathPalette
