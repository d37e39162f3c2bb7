<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Partir d’une page blanche</source><translation>Start from a blank page</translation></message>
    <message><source>Adapter un scénario prêt à l’emploi</source><translation>Adapt a ready-made scenario</translation></message>
    <message><source>JSON, Word, Excel, HTML, Markdown ou CSV</source><translation>JSON, Word, Excel, HTML, Markdown or CSV</translation></message>
    <message><source>Décrire votre projet à l’assistant</source><translation>Describe your plan to the assistant</translation></message>
    <message><source>Synchroniser et partager vos scénarios</source><translation>Sync and share your scenarios</translation></message>
</context>
</TS>
