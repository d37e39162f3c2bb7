<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>La connexion a expiré. Recommencez.</source><translation>The sign-in timed out. Start again.</translation></message>
    <message><source>Le retour de connexion local n’est pas disponible. Réessayez.</source><translation>The local sign-in return is not available. Try again.</translation></message>
    <message><source>Impossible de préparer le retour de connexion.</source><translation>Could not prepare the sign-in return.</translation></message>
    <message><source>Retour non reconnu.</source><translation>Unrecognized return.</translation></message>
    <message><source>Ce retour a déjà été reçu. Revenez à Lumetra.</source><translation>This return was already received. Go back to Lumetra.</translation></message>
    <message><source>Retour reçu. Vous pouvez revenir à Lumetra pour terminer la connexion.</source><translation>Return received. You can go back to Lumetra to finish signing in.</translation></message>
    <message><source>La connexion a renvoyé un jeton invalide.</source><translation>The sign-in returned an invalid token.</translation></message>
    <message><source>L’identité ChatGPT n’a pas pu être vérifiée. Recommencez la connexion.</source><translation>The ChatGPT identity could not be verified. Sign in again.</translation></message>
    <message><source>Impossible de préparer la connexion sécurisée.</source><translation>Could not prepare the secure connection.</translation></message>
    <message><source>Adresse de connexion invalide.</source><translation>Invalid sign-in address.</translation></message>
    <message><source>Le retour de connexion est invalide ou a expiré. Recommencez.</source><translation>The sign-in return is invalid or has expired. Start again.</translation></message>
    <message><source>Le retour ne correspond pas à cette connexion. Recommencez.</source><translation>The return does not match this sign-in. Start again.</translation></message>
    <message><source>La connexion ChatGPT a été refusée ou annulée.</source><translation>The ChatGPT sign-in was refused or cancelled.</translation></message>
    <message><source>ChatGPT n’a pas confirmé l’inscription de cette application.</source><translation>ChatGPT did not confirm the registration of this application.</translation></message>
</context>
</TS>
