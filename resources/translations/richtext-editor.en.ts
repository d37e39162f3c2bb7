<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Gras</source><translation>Bold</translation></message>
    <message><source>Italique</source><translation>Italic</translation></message>
    <message><source>Liste à puces</source><translation>Bulleted list</translation></message>
    <message><source>Liste numérotée</source><translation>Numbered list</translation></message>
    <message><source>Citation</source><translation>Quote</translation></message>
    <message><source>Lien</source><translation>Link</translation></message>
    <message><source>Formule mathématique</source><translation>Math formula</translation></message>
    <message><source>texte en gras</source><translation>bold text</translation></message>
    <message><source>texte en italique</source><translation>italic text</translation></message>
    <message><source>citation</source><translation>quote</translation></message>
    <message><source>élément de liste</source><translation>list item</translation></message>
    <message><source>texte du lien</source><translation>link text</translation></message>
    <message><source>Écrire</source><translation>Write</translation></message>
    <message><source>Côte à côte</source><translation>Side by side</translation></message>
    <message><source>Aperçu</source><translation>Preview</translation></message>
    <message><source>Essentiels</source><translation>Essentials</translation></message>
    <message><source>Fraction</source><translation>Fraction</translation></message>
    <message><source>Racine carrée</source><translation>Square root</translation></message>
    <message><source>Puissance</source><translation>Power</translation></message>
    <message><source>Indice</source><translation>Subscript</translation></message>
    <message><source>Parenthèses ajustables</source><translation>Scalable parentheses</translation></message>
    <message><source>Valeur absolue</source><translation>Absolute value</translation></message>
    <message><source>Opérateurs</source><translation>Operators</translation></message>
    <message><source>Somme</source><translation>Sum</translation></message>
    <message><source>Produit</source><translation>Product</translation></message>
    <message><source>Intégrale</source><translation>Integral</translation></message>
    <message><source>Limite</source><translation>Limit</translation></message>
    <message><source>Dérivée</source><translation>Derivative</translation></message>
    <message><source>Dérivée partielle</source><translation>Partial derivative</translation></message>
    <message><source>Relations</source><translation>Relations</translation></message>
    <message><source>Inférieur ou égal</source><translation>Less than or equal</translation></message>
    <message><source>Supérieur ou égal</source><translation>Greater than or equal</translation></message>
    <message><source>Différent de</source><translation>Not equal</translation></message>
    <message><source>Approximativement égal</source><translation>Approximately equal</translation></message>
    <message><source>Équivalence</source><translation>Equivalence</translation></message>
    <message><source>Implication</source><translation>Implication</translation></message>
    <message><source>Ensembles</source><translation>Sets</translation></message>
    <message><source>Entiers naturels</source><translation>Natural numbers</translation></message>
    <message><source>Entiers relatifs</source><translation>Integers</translation></message>
    <message><source>Rationnels</source><translation>Rationals</translation></message>
    <message><source>Réels</source><translation>Reals</translation></message>
    <message><source>Appartient à</source><translation>Element of</translation></message>
    <message><source>N’appartient pas à</source><translation>Not an element of</translation></message>
    <message><source>Est inclus dans</source><translation>Subset of</translation></message>
    <message><source>Union</source><translation>Union</translation></message>
    <message><source>Intersection</source><translation>Intersection</translation></message>
    <message><source>Ensemble vide</source><translation>Empty set</translation></message>
    <message><source>Grec</source><translation>Greek</translation></message>
    <message><source>Structures</source><translation>Structures</translation></message>
    <message><source>Coefficient binomial</source><translation>Binomial coefficient</translation></message>
    <message><source>Vecteur</source><translation>Vector</translation></message>
    <message><source>Définition par cas</source><translation>Cases</translation></message>
    <message><source>Matrice</source><translation>Matrix</translation></message>
    <message><source>Équations alignées</source><translation>Aligned equations</translation></message>
    <message><source>Segment</source><translation>Segment</translation></message>
    <message><source>Barre de formatage Markdown</source><translation>Markdown formatting bar</translation></message>
    <message><source>Insérer une formule</source><translation>Insert a formula</translation></message>
    <message><source>Saisissez du LaTeX ou partez d’un modèle.</source><translation>Type LaTeX or start from a template.</translation></message>
    <message><source>Position</source><translation>Position</translation></message>
    <message><source>Dans le texte</source><translation>Inline</translation></message>
    <message><source>Centrée</source><translation>Centred</translation></message>
    <message><source>Ex. : \frac{a}{b}</source><translation>E.g. \frac{a}{b}</translation></message>
    <message><source>Modèles</source><translation>Templates</translation></message>
    <message><source>Catégorie</source><translation>Category</translation></message>
    <message><source>$…$ dans le texte · $$…$$ centrée</source><translation>$…$ inline · $$…$$ centred</translation></message>
    <message><source>Annuler</source><translation>Cancel</translation></message>
    <message><source>Insérer</source><translation>Insert</translation></message>
    <message><source>Insérer : %@</source><translation>Insert: %@</translation></message>
    <message><source>La formule apparaîtra ici.</source><translation>The formula will appear here.</translation></message>
    <message><source>Affichage</source><translation>View</translation></message>
    <message><source>L’aperçu apparaîtra ici.</source><translation>The preview will appear here.</translation></message>
    <message><source>Markdown : **gras**, *italique*, ## titre, - liste, &gt; citation, [lien](https://…). LaTeX : $…$ ou $$…$$.</source><translation>Markdown: **bold**, *italic*, ## heading, - list, &gt; quote, [link](https://…). LaTeX: $…$ or $$…$$.</translation></message>
    <message><source>Aide</source><translation>Help</translation></message>
    <message><source>Terminé</source><translation>Done</translation></message>
</context>
<context>
    <name>richtext</name>
    <message><source>Titre</source><translation>Heading</translation></message>
</context>
</TS>
