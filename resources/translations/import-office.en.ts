<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Les déclarations d’entités XML ne sont pas acceptées.</source><translation>XML entity declarations are not accepted.</translation></message>
    <message><source>Le document contient un fichier XML invalide.</source><translation>The document contains an invalid XML file.</translation></message>
    <message><source>Ce fichier n’est pas un classeur Excel .xlsx reconnu.</source><translation>This file is not a recognised Excel .xlsx workbook.</translation></message>
    <message><source>Le classeur contient trop de lignes.</source><translation>The workbook contains too many rows.</translation></message>
    <message><source>Référence de cellule Excel invalide.</source><translation>Invalid Excel cell reference.</translation></message>
    <message><source>Colonnes Excel invalides ou trop nombreuses.</source><translation>Invalid or too many Excel columns.</translation></message>
    <message><source>Le classeur contient trop de cellules, y compris les cellules vides intermédiaires.</source><translation>The workbook contains too many cells, including the empty cells in between.</translation></message>
    <message><source>Texte partagé Excel introuvable.</source><translation>Excel shared text not found.</translation></message>
    <message><source>Le classeur contient une cellule en erreur (%@).</source><translation>The workbook contains a cell in error (%@).</translation></message>
    <message><source>Aucune feuille ne contient les colonnes d’un scénario Lumetra.</source><translation>No sheet contains the columns of a Lumetra scenario.</translation></message>
    <message><source>Ce fichier n’est pas un document Word .docx reconnu.</source><translation>This file is not a recognised Word .docx document.</translation></message>
    <message><source>Le document Word est vide.</source><translation>The Word document is empty.</translation></message>
    <message><source>Ce document HTML contient des déclarations non prises en charge.</source><translation>This HTML document contains unsupported declarations.</translation></message>
    <message><source>Ce document HTML est illisible ou trop profondément imbriqué.</source><translation>This HTML document is unreadable or too deeply nested.</translation></message>
    <message><source>Le document Word utilise des styles de titre que Lumetra ne reconnaît pas (%@) : aucune séance n’a pu être lue. Utilisez les styles Titre et Titre 1 à 3.</source><translation>The Word document uses heading styles that Lumetra does not recognise (%@), so no session could be read. Use the styles Title and Heading 1 to 3.</translation></message>
    <message><source>Le document Word ne contient aucune séance reconnue.</source><translation>The Word document contains no recognised session.</translation></message>
</context>
</TS>
