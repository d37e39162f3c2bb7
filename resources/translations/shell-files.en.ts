<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>« %@ » a été modifié par une autre application.</source><translation>“%@” was changed by another application.</translation></message>
    <message><source>Vos modifications et celles du fichier touchent les mêmes éléments. Choisissez la version à garder : Édition → Annuler revient sur ce choix.</source><translation>Your changes and the file’s touch the same items. Choose the version to keep: Edit → Undo takes the choice back.</translation></message>
    <message><source>Le fichier ne se lit plus comme un scénario. Gardez votre version pour l’y enregistrer de nouveau.</source><translation>The file no longer reads as a scenario. Keep your version to save it there again.</translation></message>
    <message><source>Garder ma version</source><translation>Keep My Version</translation></message>
    <message><source>Reprendre la version du fichier</source><translation>Use the File’s Version</translation></message>
    <message><source>Plus tard</source><translation>Later</translation></message>
    <message><source>Rouvrir</source><translation>Reopen</translation></message>
    <message><source>Rouvrir le scénario non enregistré ?</source><translation>Reopen the unsaved scenario?</translation></message>
    <message><source>Rouvrir les %lld scénarios non enregistrés ?</source><translation>Reopen the %lld unsaved scenarios?</translation></message>
    <message><source>Lumetra s’est arrêté avant son enregistrement : %@.</source><translation>Lumetra stopped before it was saved: %@.</translation></message>
    <message><source>Lumetra s’est arrêté avant leur enregistrement : %@.</source><translation>Lumetra stopped before they were saved: %@.</translation></message>
    <message><source>« %@ »</source><translation>“%@”</translation></message>
</context>
</TS>
