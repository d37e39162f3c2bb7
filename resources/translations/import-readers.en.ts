<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Format non pris en charge. Choisissez un fichier JSON, LDJ, Markdown, CSV, Excel (.xlsx), HTML ou Word (.docx).</source><translation>Unsupported format. Choose a JSON, LDJ, Markdown, CSV, Excel (.xlsx), HTML or Word (.docx) file.</translation></message>
    <message><source>Le fichier texte doit être encodé en UTF-8 ou UTF-16.</source><translation>The text file must be encoded in UTF-8 or UTF-16.</translation></message>
    <message><source>Ce fichier ne contient pas de scénario JSON ou LDJ reconnu.</source><translation>This file holds no recognised JSON or LDJ scenario.</translation></message>
    <message><source>Le fichier de consignes contient une séance invalide.</source><translation>The instructions file contains an invalid session.</translation></message>
    <message><source>Séance LDJ invalide.</source><translation>Invalid LDJ session.</translation></message>
    <message><source>La séance LDJ doit contenir une liste d’activités.</source><translation>The LDJ session must contain a list of activities.</translation></message>
    <message><source>Activité LDJ invalide.</source><translation>Invalid LDJ activity.</translation></message>
    <message><source>Séance %lld</source><translation>Session %lld</translation></message>
    <message><source>Séance %@</source><translation>Session %@</translation></message>
    <message><source>Durée d’activité invalide : « %@ ». Indiquez un nombre positif de minutes.</source><translation>Invalid activity duration: “%@”. Enter a positive number of minutes.</translation></message>
    <message><source>Guillemets invalides dans le CSV, ligne %lld.</source><translation>Invalid quotes in the CSV, line %lld.</translation></message>
    <message><source>Caractère inattendu après les guillemets du CSV.</source><translation>Unexpected character after the quotes of the CSV.</translation></message>
    <message><source>Le CSV contient un champ entre guillemets non terminé.</source><translation>The CSV contains an unterminated quoted field.</translation></message>
    <message><source>Le tableau est vide.</source><translation>The table is empty.</translation></message>
    <message><source>La colonne « %@ » apparaît plusieurs fois.</source><translation>The column “%@” appears more than once.</translation></message>
    <message><source>Le tableau doit contenir les colonnes « N° de séance » et « Titre de la séance ».</source><translation>The table must contain the columns “Session #” and “Session title”.</translation></message>
    <message><source>Le tableau ne contient aucune séance.</source><translation>The table contains no session.</translation></message>
    <message><source>La ligne %lld contient plus de cellules que l’en-tête.</source><translation>Line %lld has more cells than the header.</translation></message>
    <message><source>Le numéro de séance manque à la ligne %lld.</source><translation>The session number is missing on line %lld.</translation></message>
    <message><source>Le fichier ne contient pas de titre de scénario reconnu.</source><translation>The file contains no recognised scenario title.</translation></message>
    <message><source>Aucune structure de scénario reconnue. Importez un fichier Markdown exporté par Lumetra.</source><translation>No recognised scenario structure. Import a Markdown file exported by Lumetra.</translation></message>
    <message><source>Le scénario tiré de ce fichier dépasserait 20 Mo, la taille maximale d’un document.</source><translation>The scenario read from this file would exceed 20 MB, the largest size of a document.</translation></message>
    <message><source>%lld paragraphe du document n’a pas été importé : il ne se rattache à aucune séance ni activité.</source><translation>%lld paragraph of the document was not imported: it belongs to no session or activity.</translation></message>
    <message><source>%lld paragraphes du document n’ont pas été importés : ils ne se rattachent à aucune séance ni activité.</source><translation>%lld paragraphs of the document were not imported: they belong to no session or activity.</translation></message>
    <message><source>La colonne « %@ » du tableau n’a pas été importée : le scénario n’a pas de place pour elle.</source><translation>The column “%@” of the table was not imported: the scenario has no place for it.</translation></message>
    <message><source>Les colonnes « %@ » du tableau n’ont pas été importées : le scénario n’a pas de place pour elles.</source><translation>The columns “%@” of the table were not imported: the scenario has no place for them.</translation></message>
    <message><source> », « </source><translation>”, “</translation></message>
</context>
</TS>
