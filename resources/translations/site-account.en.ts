<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>La connexion au site est temporairement indisponible. Réessayez.</source><translation>The connection to the site is temporarily unavailable. Try again.</translation></message>
    <message><source>Votre session a expiré. Reconnectez votre compte avant de synchroniser.</source><translation>Your session has expired. Reconnect your account before syncing.</translation></message>
    <message><source>Votre compte n’autorise pas cette opération. Vos changements restent sur %@.</source><translation>Your account does not allow this operation. Your changes stay on %@.</translation></message>
    <message><source>Le scénario a aussi été modifié sur le site. Vos changements sont conservés.</source><translation>The scenario was also changed on the site. Your changes are kept.</translation></message>
    <message><source>Ce scénario n’est plus disponible sur le site. Votre copie locale est conservée.</source><translation>This scenario is no longer available on the site. Your local copy is kept.</translation></message>
    <message><source>Le site a renvoyé une réponse inattendue. Votre copie locale est conservée.</source><translation>The site returned an unexpected response. Your local copy is kept.</translation></message>
    <message><source>Ce document est associé à un autre compte. Ouvrez ce compte pour le synchroniser.</source><translation>This document belongs to another account. Open that account to sync it.</translation></message>
    <message><source>La réponse du site contient trop d’éléments pour être lue.</source><translation>The site’s reply holds too many items to be read.</translation></message>
    <message><source>Une synchronisation est déjà en cours.</source><translation>A sync is already in progress.</translation></message>
    <message><source>Une autre fenêtre a modifié la copie locale. Enregistrez votre document avant de poursuivre.</source><translation>Another window changed the local copy. Save your document before going on.</translation></message>
    <message><source>Ce scénario a été modifié sur le site depuis la dernière synchronisation. Il n’a pas été supprimé : synchronisez-le pour voir ces changements, puis supprimez-le si vous le souhaitez.</source><translation>This scenario was changed on the site since the last sync. It was not deleted: sync it to see these changes, then delete it if you wish.</translation></message>
    <message><source>Le site ne permet pas encore de supprimer un scénario depuis l’app. Rien n’a été supprimé.</source><translation>The site does not yet allow deleting a scenario from the app. Nothing was deleted.</translation></message>
    <message><source>Le partage n’est pas encore disponible sur le site. Réessayez après sa mise à jour.</source><translation>Sharing is not yet available on the site. Try again after its update.</translation></message>
    <message><source>La synchronisation du classement n’est pas encore disponible sur le site.</source><translation>Syncing the organization is not yet available on the site.</translation></message>
    <message><source>Le retour de connexion n’est pas valide. Recommencez depuis l’application.</source><translation>The sign-in return is not valid. Start again from the application.</translation></message>
    <message><source>La connexion au compte a été annulée.</source><translation>The sign-in to the account was cancelled.</translation></message>
    <message><source>Le site a renvoyé une réponse de connexion inattendue.</source><translation>The site returned an unexpected sign-in response.</translation></message>
    <message><source>Votre session du site a expiré ou a été révoquée. Reconnectez-vous ; vos copies locales sont conservées.</source><translation>Your site session has expired or was revoked. Sign in again; your local copies are kept.</translation></message>
    <message><source>La session du site n’a pas pu être enregistrée dans le trousseau du système. Réessayez avant de synchroniser.</source><translation>The site session could not be saved in the system keyring. Try again before syncing.</translation></message>
    <message><source>Une opération de connexion est déjà en cours.</source><translation>A sign-in operation is already in progress.</translation></message>
    <message><source>L’identité du compte a changé pendant la connexion. Reconnectez-vous.</source><translation>The account’s identity changed during sign-in. Sign in again.</translation></message>
    <message><source>La session du site n’a pas pu être lue dans le trousseau du système. Reconnectez-vous.</source><translation>The site session could not be read from the system keyring. Sign in again.</translation></message>
    <message><source>Les jetons sont désactivés sur %@, mais le trousseau du système n’a pas pu être mis à jour.</source><translation>The tokens are disabled on %@, but the system keyring could not be updated.</translation></message>
    <message><source>Déconnexion effectuée sur %@. La révocation distante n’a pas pu être confirmée ; vous pouvez retirer l’accès depuis votre profil sur le site.</source><translation>Signed out on %@. The remote revocation could not be confirmed; you can remove access from your profile on the site.</translation></message>
</context>
</TS>
