<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Impossible de préparer le retour de connexion.</source><translation>Could not prepare the sign-in return.</translation></message>
    <message><source>Retour non reconnu.</source><translation>Unrecognized return.</translation></message>
    <message><source>Retour illisible.</source><translation>Unreadable return.</translation></message>
    <message><source>Ce retour ne correspond pas à la connexion en cours. Revenez à Lumetra.</source><translation>This return does not belong to the sign-in in progress. Go back to Lumetra.</translation></message>
    <message><source>Ce retour a déjà été reçu. Revenez à Lumetra.</source><translation>This return was already received. Go back to Lumetra.</translation></message>
    <message><source>Retour reçu. Vous pouvez revenir à Lumetra pour terminer la connexion.</source><translation>Return received. You can go back to Lumetra to finish signing in.</translation></message>
    <message><source>La réponse du serveur est trop volumineuse.</source><translation>The server’s response is too large.</translation></message>
    <message><source>Réponse réseau invalide.</source><translation>Invalid network response.</translation></message>
    <message><source>La connexion a été fermée avant toute réponse.</source><translation>The connection was closed before any response.</translation></message>
    <message><source>La connexion a été interrompue.</source><translation>The connection was interrupted.</translation></message>
    <message><source>Délai dépassé.</source><translation>The request timed out.</translation></message>
    <message><source>Le certificat de sécurité du site n’a pas pu être vérifié : la connexion a été refusée.</source><translation>The site’s security certificate could not be verified: the connection was refused.</translation></message>
</context>
</TS>
