<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Synchroniser</source><translation>Sync</translation></message>
    <message><source>Mon compte</source><translation>My Account</translation></message>
    <message><source>Fermer</source><translation>Close</translation></message>
    <message><source>Sans titre</source><translation>Untitled</translation></message>
    <message><source>Le scénario a changé sur %@ et sur le site. Conservez les deux versions pour poursuivre votre travail.</source><translation>The scenario changed on %@ and on the site. Keep both versions to go on with your work.</translation></message>
    <message><source>Examiner les versions</source><translation>Review the versions</translation></message>
    <message><source>Conserver les deux versions</source><translation>Keep Both Versions</translation></message>
    <message><source>Votre version devient une copie indépendante sur cet ordinateur, en attente de synchronisation.</source><translation>Your version becomes an independent copy on this computer, waiting to be synced.</translation></message>
    <message><source>Version %@</source><translation>Version %@</translation></message>
    <message><source>Version du site · révision %lld</source><translation>Site version · revision %lld</translation></message>
    <message><source>Examiner le conflit</source><translation>Review the Conflict</translation></message>
    <message><source>Synchroniser le scénario</source><translation>Sync the Scenario</translation></message>
    <message><source>Ce scénario sera enregistré dans votre compte sur %@.</source><translation>This scenario will be saved in your account on %@.</translation></message>
    <message><source>Votre travail reste sur %@. Vous pouvez en faire une nouvelle copie indépendante.</source><translation>Your work stays on %@. You can make a new independent copy of it.</translation></message>
    <message><source>Conserver une copie</source><translation>Keep a copy</translation></message>
    <message><source>Dernière synchronisation : %@</source><translation>Last synced: %@</translation></message>
    <message><source>Reconnectez votre compte pour synchroniser.</source><translation>Reconnect your account to sync.</translation></message>
</context>
</TS>
