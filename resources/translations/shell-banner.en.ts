<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Consultation seule.</source><translation>View only.</translation></message>
    <message><source> Ce scénario vous est partagé en lecture : vous pouvez le parcourir et l’exporter, mais pas le modifier.</source><translation> This scenario is shared with you read-only: you can browse and export it, but not change it.</translation></message>
    <message><source> Le fichier de ce scénario est en lecture seule : vous pouvez le parcourir et l’exporter, mais pas le modifier. Fichier → Enregistrer sous… en fait une copie modifiable.</source><translation> This scenario’s file is read-only: you can browse and export it, but not change it. File → Save As… makes a copy you can change.</translation></message>
</context>
</TS>
