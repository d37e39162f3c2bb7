<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source> · consultation</source><translation> · view only</translation></message>
    <message><source>Vous ne pouvez plus que consulter ce scénario. Vos modifications pas encore envoyées restent sur cet ordinateur dans « %@ », dans Mon compte et mes scénarios.</source><translation>You can now only view this scenario. Your changes not sent yet stay on this computer in “%@”, in My Account and Scenarios.</translation></message>
    <message><source>Actualisation…</source><translation>Refreshing…</translation></message>
    <message><source>Actualiser la liste des scénarios</source><translation>Refresh the list of scenarios</translation></message>
    <message><source>Aucun favori</source><translation>No favorites</translation></message>
    <message><source>Aucun scénario</source><translation>No scenarios</translation></message>
    <message><source>Aucun scénario avec cette étiquette</source><translation>No scenarios with this tag</translation></message>
    <message><source>Aucun scénario partagé</source><translation>No shared scenarios</translation></message>
    <message><source>Classer (dossier et étiquettes)…</source><translation>Organize (folder and tags)…</translation></message>
    <message><source>Classer (dossier, étiquettes, favori)</source><translation>Organize (folder, tags, favorite)</translation></message>
    <message><source>Cliquez sur l’étoile d’un scénario pour le retrouver ici.</source><translation>Click a scenario’s star to find it here.</translation></message>
    <message><source>Connectez votre compte Lumetra pour synchroniser vos scénarios, dossiers, étiquettes et favoris.</source><translation>Connect your Lumetra account to sync your scenarios, folders, tags and favorites.</translation></message>
    <message><source>Connecté à %@ · synchronisé</source><translation>Connected to %@ · synced</translation></message>
    <message><source>Connecté à %@ · modifications non envoyées</source><translation>Connected to %@ · changes not sent</translation></message>
    <message><source>Connexion dans le navigateur…</source><translation>Signing in through the browser…</translation></message>
    <message><source>Conserver une copie</source><translation>Keep a copy</translation></message>
    <message><source>Dossier vide</source><translation>Empty folder</translation></message>
    <message><source>Déconnexion…</source><translation>Signing out…</translation></message>
    <message><source>Examiner</source><translation>Review</translation></message>
    <message><source>Glissez un scénario dans ce dossier ou utilisez le bouton Classer.</source><translation>Drag a scenario into this folder or use the Organize button.</translation></message>
    <message><source>Il disparaîtra de votre compte et de %@. Son propriétaire le conserve et peut vous inviter à nouveau.</source><translation>It will disappear from your account and from %@. Its owner keeps it and can invite you again.</translation></message>
    <message><source>Il sera définitivement supprimé de %@ et de votre compte Lumetra.</source><translation>It will be permanently deleted from %@ and from your Lumetra account.</translation></message>
    <message><source>Il sera définitivement supprimé de %@.</source><translation>It will be permanently deleted from %@.</translation></message>
    <message><source>Il sera définitivement supprimé de votre compte Lumetra.</source><translation>It will be permanently deleted from your Lumetra account.</translation></message>
    <message><source>Le fichier local sera déplacé dans la Corbeille.</source><translation>The local file will be moved to the Trash.</translation></message>
    <message><source>Les modifications pas encore envoyées seront gardées dans une copie sur %@.</source><translation>Changes not yet sent will be kept in a copy on %@.</translation></message>
    <message><source>Les scénarios de votre dossier local et de votre compte Lumetra apparaissent ici.</source><translation>The scenarios of your local folder and of your Lumetra account appear here.</translation></message>
    <message><source>Les scénarios du dossier « %@ » seront conservés.</source><translation>The scenarios of the folder “%@” will be kept.</translation></message>
    <message><source>L’opération a été annulée.</source><translation>The operation was cancelled.</translation></message>
    <message><source>Modifiez votre recherche ou vos filtres pour afficher d’autres scénarios.</source><translation>Change your search or your filters to show other scenarios.</translation></message>
    <message><source>Non connecté</source><translation>Not signed in</translation></message>
    <message><source>Ouvrir</source><translation>Open</translation></message>
    <message><source>Ouvrir %@</source><translation>Open %@</translation></message>
    <message><source>Ouvrir ce scénario</source><translation>Open this scenario</translation></message>
    <message><source>Ouvrir sur %@</source><translation>Open on %@</translation></message>
    <message><source>Partagé</source><translation>Shared</translation></message>
    <message><source>Partagé avec vous</source><translation>Shared with you</translation></message>
    <message><source>Partagé par %@</source><translation>Shared by %@</translation></message>
    <message><source>Placer ce scénario dans la Corbeille ?</source><translation>Move this scenario to the Trash?</translation></message>
    <message><source>Quitter ce scénario partagé</source><translation>Leave this shared scenario</translation></message>
    <message><source>Quitter ce scénario partagé ?</source><translation>Leave this shared scenario?</translation></message>
    <message><source>Quitter le partage</source><translation>Leave share</translation></message>
    <message><source>Quitter le partage…</source><translation>Leave share…</translation></message>
    <message><source>Rechercher un scénario, dossier ou étiquette</source><translation>Search a scenario, folder or tag</translation></message>
    <message><source>Reconnecter mon compte</source><translation>Reconnect my account</translation></message>
    <message><source>Retirer des favoris</source><translation>Remove from favorites</translation></message>
    <message><source>Réinitialiser les filtres</source><translation>Reset filters</translation></message>
    <message><source>Se connecter à Lumetra</source><translation>Sign in to Lumetra</translation></message>
    <message><source>Session déconnectée · copies locales disponibles</source><translation>Session signed out · local copies available</translation></message>
    <message><source>Source</source><translation>Source</translation></message>
    <message><source>Supprimer ce dossier ?</source><translation>Delete this folder?</translation></message>
    <message><source>Supprimer ce scénario</source><translation>Delete this scenario</translation></message>
    <message><source>Supprimer ce scénario ?</source><translation>Delete this scenario?</translation></message>
    <message><source>Supprimer le dossier</source><translation>Delete folder</translation></message>
    <message><source>Sur le site</source><translation>On the site</translation></message>
    <message><source>Synchronisation en cours…</source><translation>Syncing…</translation></message>
    <message><source>Synchroniser ce scénario</source><translation>Sync this scenario</translation></message>
    <message><source>Tous</source><translation>All</translation></message>
    <message><source>le mois dernier</source><translation>last month</translation></message>
    <message><source>hier</source><translation>yesterday</translation></message>
    <message><source>il y a %lld an</source><translation>%lld year ago</translation></message>
    <message><source>il y a %lld ans</source><translation>%lld years ago</translation></message>
    <message><source>il y a %lld heure</source><translation>%lld hour ago</translation></message>
    <message><source>il y a %lld heures</source><translation>%lld hours ago</translation></message>
    <message><source>il y a %lld jour</source><translation>%lld day ago</translation></message>
    <message><source>il y a %lld jours</source><translation>%lld days ago</translation></message>
    <message><source>il y a %lld minute</source><translation>%lld minute ago</translation></message>
    <message><source>il y a %lld minutes</source><translation>%lld minutes ago</translation></message>
    <message><source>il y a %lld mois</source><translation>%lld months ago</translation></message>
    <message><source>il y a %lld semaine</source><translation>%lld week ago</translation></message>
    <message><source>il y a %lld semaines</source><translation>%lld weeks ago</translation></message>
    <message><source>« %@ » n’a pas pu être placé dans la Corbeille.</source><translation>“%@” could not be moved to the Trash.</translation></message>
    <message><source>à l’instant</source><translation>just now</translation></message>
</context>
</TS>
