<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>La connexion a expiré. Recommencez.</source><translation>The sign-in timed out. Start again.</translation></message>
    <message><source>Le retour de connexion local n’est pas disponible. Réessayez.</source><translation>The local sign-in return is not available. Try again.</translation></message>
    <message><source>La connexion a renvoyé un jeton invalide.</source><translation>The sign-in returned an invalid token.</translation></message>
    <message><source>L’identité ChatGPT n’a pas pu être vérifiée. Recommencez la connexion.</source><translation>The ChatGPT identity could not be verified. Sign in again.</translation></message>
    <message><source>Impossible de préparer la connexion sécurisée.</source><translation>Could not prepare the secure connection.</translation></message>
    <message><source>Adresse de connexion invalide.</source><translation>Invalid sign-in address.</translation></message>
    <message><source>Le retour de connexion est invalide ou a expiré. Recommencez.</source><translation>The sign-in return is invalid or has expired. Start again.</translation></message>
    <message><source>Le retour ne correspond pas à cette connexion. Recommencez.</source><translation>The return does not match this sign-in. Start again.</translation></message>
    <message><source>La connexion ChatGPT a été refusée ou annulée.</source><translation>The ChatGPT sign-in was refused or cancelled.</translation></message>
    <message><source>ChatGPT n’a pas confirmé l’inscription de cette application.</source><translation>ChatGPT did not confirm the registration of this application.</translation></message>
    <message><source>Réponse ChatGPT invalide.</source><translation>Invalid ChatGPT response.</translation></message>
    <message><source>La réponse ChatGPT est trop volumineuse.</source><translation>The ChatGPT response is too large.</translation></message>
    <message><source>La configuration de connexion ChatGPT n’est pas reconnue.</source><translation>The ChatGPT sign-in configuration is not recognized.</translation></message>
    <message><source>ChatGPT a renvoyé une connexion incomplète.</source><translation>ChatGPT returned an incomplete sign-in.</translation></message>
    <message><source>Votre connexion ChatGPT a expiré. Connectez-vous à nouveau.</source><translation>Your ChatGPT sign-in has expired. Sign in again.</translation></message>
    <message><source>La limite d’utilisation ChatGPT est atteinte. Consultez « Gérer l’utilisation ».</source><translation>The ChatGPT usage limit has been reached. See “Manage usage”.</translation></message>
    <message><source>ChatGPT a interrompu la proposition. Réessayez ou vérifiez l’accès à votre abonnement.</source><translation>ChatGPT interrupted the suggestion. Try again or check access to your subscription.</translation></message>
    <message><source>ChatGPT n’autorise pas cette demande. Vérifiez l’accès à votre abonnement dans « Gérer l’utilisation ».</source><translation>ChatGPT does not allow this request. Check access to your subscription in “Manage usage”.</translation></message>
    <message><source>ChatGPT n’a pas pu traiter la demande (HTTP %lld). Réessayez ou reconnectez votre compte.</source><translation>ChatGPT could not process the request (HTTP %lld). Try again or reconnect your account.</translation></message>
    <message><source>Les connexions ChatGPT enregistrées sont illisibles.</source><translation>The saved ChatGPT sign-ins cannot be read.</translation></message>
    <message><source>Le flux ChatGPT est trop volumineux.</source><translation>The ChatGPT stream is too large.</translation></message>
    <message><source>Le flux ChatGPT est invalide.</source><translation>The ChatGPT stream is invalid.</translation></message>
    <message><source>La proposition ChatGPT est trop volumineuse.</source><translation>The ChatGPT suggestion is too large.</translation></message>
    <message><source>ChatGPT a interrompu la proposition. Réessayez avec une demande plus courte.</source><translation>ChatGPT interrupted the suggestion. Try again with a shorter request.</translation></message>
    <message><source>La réponse ChatGPT est incomplète. Aucune proposition n’a été appliquée.</source><translation>The ChatGPT response is incomplete. No suggestion was applied.</translation></message>
    <message><source>Le flux ChatGPT n’est pas encodé correctement.</source><translation>The ChatGPT stream is not encoded correctly.</translation></message>
    <message><source>ChatGPT n’a pas renvoyé les modèles disponibles pour ce compte.</source><translation>ChatGPT did not return the models available to this account.</translation></message>
    <message><source>ChatGPT a renvoyé une réponse illisible (HTTP %lld). Réessayez ; si le problème persiste, vérifiez votre connexion réseau et l’accès à votre abonnement dans « Gérer l’utilisation ».</source><translation>ChatGPT returned an unreadable response (HTTP %lld). Try again; if the problem persists, check your network connection and access to your subscription in “Manage usage”.</translation></message>
    <message><source>La connexion ChatGPT enregistrée n’a pas pu être lue dans le trousseau du système.</source><translation>The saved ChatGPT sign-in could not be read from the system keyring.</translation></message>
    <message><source>Les jetons ont été retirés de la session, mais le trousseau du système n’a pas pu être mis à jour.</source><translation>The tokens were removed from the session, but the system keyring could not be updated.</translation></message>
    <message><source>Une connexion ChatGPT est déjà en cours.</source><translation>A ChatGPT sign-in is already in progress.</translation></message>
    <message><source>Impossible d’ouvrir le navigateur pour connecter ChatGPT.</source><translation>Could not open the browser to connect ChatGPT.</translation></message>
    <message><source>ChatGPT n’a pas renvoyé d’identité vérifiable.</source><translation>ChatGPT did not return a verifiable identity.</translation></message>
    <message><source>Ce compte ne correspond pas à la connexion choisie. Utilisez « Autre compte ».</source><translation>This account does not match the chosen sign-in. Use “Other account”.</translation></message>
    <message><source>Attendez la fin de la connexion ChatGPT en cours.</source><translation>Wait for the current ChatGPT sign-in to finish.</translation></message>
    <message><source>Connectez ChatGPT et autorisez l’utilisation de votre abonnement dans les réglages.</source><translation>Connect ChatGPT and allow use of your subscription in the settings.</translation></message>
    <message><source>L’utilisation de votre abonnement ChatGPT n’est pas autorisée. Reconnectez-vous pour l’activer.</source><translation>Use of your ChatGPT subscription is not allowed. Sign in again to enable it.</translation></message>
    <message><source>L’identité du compte ChatGPT a changé. Reconnectez-vous.</source><translation>The identity of the ChatGPT account has changed. Sign in again.</translation></message>
    <message><source>Déconnexion locale effectuée. La révocation distante n’a pas été confirmée ; vous pouvez retirer l’accès dans les réglages ChatGPT.</source><translation>Signed out on this computer. The remote revocation was not confirmed; you can remove access in the ChatGPT settings.</translation></message>
    <message><source>Abonnement ChatGPT utilisé</source><translation>ChatGPT subscription in use</translation></message>
    <message><source>Connectez %@ avec votre clé API dans les réglages de l’assistant.</source><translation>Connect %@ with your API key in the assistant settings.</translation></message>
</context>
</TS>
