<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>%@ · traités sur cet ordinateur.</source><translation>%@ · processed on this computer.</translation></message>
    <message><source>%@ · transmis à %@.</source><translation>%@ · sent to %@.</translation></message>
    <message><source>Contexte, scénario, échanges et documents joints</source><translation>Context, scenario, messages and attached documents</translation></message>
    <message><source>Scénario, échanges et documents joints</source><translation>Scenario, messages and attached documents</translation></message>
    <message><source>Texte et contexte pédagogique · traités sur cet ordinateur.</source><translation>Text and teaching context · processed on this computer.</translation></message>
    <message><source>Texte et contexte pédagogique · transmis à %@.</source><translation>Text and teaching context · sent to %@.</translation></message>
</context>
</TS>
