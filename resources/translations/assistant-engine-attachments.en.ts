<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>« %@ » dépasse 25 Mo.</source><translation>“%@” exceeds 25 MB.</translation></message>
    <message><source>« %@ » : %@</source><translation>“%@”: %@</translation></message>
    <message><source>« %@ » ne contient pas de texte lisible. Un PDF numérisé doit d’abord être converti en texte.</source><translation>“%@” contains no readable text. A scanned PDF must first be converted to text.</translation></message>
    <message><source>PDF illisible.</source><translation>Unreadable PDF.</translation></message>
    <message><source>PDF protégé par un mot de passe.</source><translation>Password-protected PDF.</translation></message>
    <message><source>Le document est trop complexe pour être lu.</source><translation>The document is too complex to be read.</translation></message>
    <message><source>Ce fichier n’est pas une présentation PowerPoint .pptx reconnue.</source><translation>This file is not a recognised PowerPoint .pptx presentation.</translation></message>
    <message><source>Document RTF illisible.</source><translation>Unreadable RTF document.</translation></message>
    <message><source>Diapositive %lld</source><translation>Slide %lld</translation></message>
    <message><source>Document joint invalide dans l’historique.</source><translation>Invalid attached document in the history.</translation></message>
    <message><source>%lld documents au plus par message.</source><translation>At most %lld documents per message.</translation></message>
    <message><source>« %@ » dépasse la quantité de texte que l’assistant peut lire dans une conversation.</source><translation>“%@” exceeds the amount of text the assistant can read in one conversation.</translation></message>
</context>
</TS>
