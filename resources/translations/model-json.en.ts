<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Sans titre</source><translation>Untitled</translation></message>
    <message><source>Données JSON invalides.</source><translation>Invalid JSON data.</translation></message>
    <message><source>Le texte JSON est mal formé à l’octet %lld : %@</source><translation>The JSON text is malformed at byte %lld: %@</translation></message>
    <message><source>texte superflu après la valeur JSON.</source><translation>extra text after the JSON value.</translation></message>
    <message><source>fin de texte inattendue.</source><translation>unexpected end of text.</translation></message>
    <message><source>valeur inattendue.</source><translation>unexpected value.</translation></message>
    <message><source>imbrication trop profonde.</source><translation>nesting too deep.</translation></message>
    <message><source>clé attendue.</source><translation>key expected.</translation></message>
    <message><source>« : » attendu.</source><translation>“:” expected.</translation></message>
    <message><source>« , » ou « } » attendu.</source><translation>“,” or “}” expected.</translation></message>
    <message><source>« , » ou « ] » attendu.</source><translation>“,” or “]” expected.</translation></message>
    <message><source>nombre incomplet.</source><translation>incomplete number.</translation></message>
    <message><source>nombre trop grand.</source><translation>number too large.</translation></message>
    <message><source>séquence \u incomplète.</source><translation>incomplete \u sequence.</translation></message>
    <message><source>séquence d’échappement inconnue.</source><translation>unknown escape sequence.</translation></message>
    <message><source>caractère de contrôle dans un texte.</source><translation>control character in a text.</translation></message>
    <message><source>texte non terminé.</source><translation>unterminated text.</translation></message>
    <message><source>UTF-8 invalide.</source><translation>invalid UTF-8.</translation></message>
    <message><source>Un nombre non fini ne peut pas être écrit en JSON.</source><translation>A non-finite number cannot be written as JSON.</translation></message>
</context>
</TS>
