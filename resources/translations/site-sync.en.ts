<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Sur %@</source><translation>On %@</translation></message>
    <message><source>Modifications en attente</source><translation>Changes pending</translation></message>
    <message><source>Synchronisé</source><translation>Synced</translation></message>
    <message><source>Conflit à examiner</source><translation>Conflict to review</translation></message>
    <message><source>Supprimé sur le site</source><translation>Deleted on the site</translation></message>
    <message><source>« %@ » n’a pas pu être enregistré : %@.</source><translation>“%@” could not be saved: %@.</translation></message>
    <message><source>L’état de synchronisation du compte « %@ » est illisible ; il a été mis de côté dans « %@ ».</source><translation>The sync state of the account “%@” cannot be read; it was set aside in “%@”.</translation></message>
    <message><source>Une sauvegarde intermédiaire d’un scénario du compte « %@ » est illisible ; elle a été mise de côté dans « %@ » et la version précédente est utilisée.</source><translation>An intermediate save of a scenario of the account “%@” cannot be read; it was set aside in “%@” and the previous version is used.</translation></message>
    <message><source> — copie locale</source><translation> — local copy</translation></message>
    <message><source>Le navigateur a connecté le compte « %1$@ » et non « %2$@ » : la bibliothèque montre maintenant les scénarios de « %1$@ ». Ceux de « %2$@ » restent à part sur cet ordinateur et reviennent quand ce compte se reconnecte.</source><translation>The browser signed in the account “%1$@”, not “%2$@”: the library now shows the scenarios of “%1$@”. Those of “%2$@” stay apart on this computer and come back when that account signs in again.</translation></message>
</context>
</TS>
