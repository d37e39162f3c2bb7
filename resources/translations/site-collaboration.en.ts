<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>L10n</name>
    <message><source>Partager le scénario</source><translation>Share the scenario</translation></message>
    <message><source>Enseignants</source><translation>Teachers</translation></message>
    <message><source>Personne d’autre n’a encore accès à ce scénario.</source><translation>Nobody else has access to this scenario yet.</translation></message>
    <message><source>Inviter un enseignant</source><translation>Invite a teacher</translation></message>
    <message><source>Adresse e-mail de son compte</source><translation>Their account’s e-mail address</translation></message>
    <message><source>Droits de l’enseignant invité</source><translation>Rights of the invited teacher</translation></message>
    <message><source>Inviter</source><translation>Invite</translation></message>
    <message><source>Les enseignants invités doivent avoir un compte vérifié sur %@. Ils retrouvent le scénario dans &lt;b&gt;Mon compte et mes scénarios&lt;/b&gt;, dans l’application. Les modifications de chacun apparaissent chez les autres en quelques secondes et sont fusionnées champ par champ. Le site web proposera cette collaboration plus tard.</source><translation>Invited teachers need a verified account on %@. They find the scenario in &lt;b&gt;My account and my scenarios&lt;/b&gt;, in the application. Everyone’s changes reach the others within seconds and are merged field by field. The website will offer this collaboration later.</translation></message>
    <message><source>Peut modifier</source><translation>Can edit</translation></message>
    <message><source>Peut consulter</source><translation>Can view</translation></message>
    <message><source>Retirer cet enseignant du partage ?</source><translation>Remove this teacher from the share?</translation></message>
    <message><source> ne pourra plus ouvrir ce scénario.</source><translation> will no longer be able to open this scenario.</translation></message>
    <message><source>Quitter ce scénario partagé ?</source><translation>Leave this shared scenario?</translation></message>
    <message><source>Il disparaîtra de votre compte et de cet ordinateur ; le propriétaire garde le scénario. Les modifications pas encore envoyées ne partent pas chez lui : elles restent sur cet ordinateur dans « %@ ».</source><translation>It will disappear from your account and from this computer; the owner keeps the scenario. Changes not sent yet do not reach the owner: they stay on this computer in “%@”.</translation></message>
    <message><source>Ce scénario n’est pas disponible pour le partage, ou le site n’a pas encore été mis à jour.</source><translation>This scenario cannot be shared, or the site has not been updated yet.</translation></message>
    <message><source> (vous)</source><translation> (you)</translation></message>
    <message><source>présent</source><translation>present</translation></message>
    <message><source>Propriétaire</source><translation>Owner</translation></message>
    <message><source>Droits de </source><translation>Rights of </translation></message>
    <message><source> sur ce scénario</source><translation> on this scenario</translation></message>
    <message><source>Retirer </source><translation>Remove </translation></message>
    <message><source> du partage</source><translation> from the share</translation></message>
    <message><source>Ce scénario doit d’abord rejoindre votre compte. Synchronisez-le, puis revenez ici pour inviter des collègues.</source><translation>This scenario must first join your account. Sync it, then come back here to invite colleagues.</translation></message>
    <message><source>Reconnectez votre compte pour gérer le partage.</source><translation>Reconnect your account to manage sharing.</translation></message>
    <message><source>Chargement…</source><translation>Loading…</translation></message>
    <message><source>Scénario partagé avec vous en consultation par son propriétaire.</source><translation>Scenario shared with you for viewing by its owner.</translation></message>
    <message><source>Scénario partagé avec vous par son propriétaire.</source><translation>Scenario shared with you by its owner.</translation></message>
    <message><source>L’enseignant pourra modifier le scénario avec vous. Vous seul pouvez inviter, changer les droits, retirer ou supprimer.</source><translation>The teacher will be able to edit the scenario with you. Only you can invite, change rights, remove or delete.</translation></message>
    <message><source>L’enseignant pourra parcourir et exporter le scénario, sans le modifier. Vous seul pouvez inviter, changer les droits, retirer ou supprimer.</source><translation>The teacher will be able to browse and export the scenario, without changing it. Only you can invite, change rights, remove or delete.</translation></message>
    <message><source>En cours de modification par </source><translation>Being edited by </translation></message>
    <message><source> écrit…</source><translation> is writing…</translation></message>
    <message><source>%@ modifie aussi ce texte. Les modifications de chacun sont fusionnées ; sur une même phrase, la dernière enregistrée l’emporte.</source><translation>%@ is also editing this text. Everyone’s changes are merged; on the same sentence, the last one saved wins.</translation></message>
    <message><source>%@ modifient aussi ce texte. Les modifications de chacun sont fusionnées ; sur une même phrase, la dernière enregistrée l’emporte.</source><translation>%@ are also editing this text. Everyone’s changes are merged; on the same sentence, the last one saved wins.</translation></message>
    <message><source>Partager</source><translation>Share</translation></message>
    <message><source>Partager. Présents : </source><translation>Share. Present: </translation></message>
    <message><source>la description</source><translation>the description</translation></message>
    <message><source>les consignes</source><translation>the instructions</translation></message>
    <message><source>les notes</source><translation>the notes</translation></message>
    <message><source>les objectifs</source><translation>the objectives</translation></message>
    <message><source>les intentions</source><translation>the intentions</translation></message>
    <message><source>le titre</source><translation>the title</translation></message>
    <message><source>la durée</source><translation>the duration</translation></message>
    <message><source>le type</source><translation>the type</translation></message>
    <message><source>les compétences</source><translation>the competencies</translation></message>
    <message><source>la commande institutionnelle</source><translation>the institutional brief</translation></message>
    <message><source>les objectifs de la formation</source><translation>the training objectives</translation></message>
    <message><source>le matériel enseignant</source><translation>the teacher materials</translation></message>
    <message><source> et </source><translation> and </translation></message>
    <message><source>Consulte le scénario</source><translation>Viewing the scenario</translation></message>
    <message><source>Modifie %@ d’une activité</source><translation>Editing %@ of an activity</translation></message>
    <message><source>Modifie une activité</source><translation>Editing an activity</translation></message>
    <message><source>Modifie %@ d’un moment</source><translation>Editing %@ of a moment</translation></message>
    <message><source>Modifie un moment</source><translation>Editing a moment</translation></message>
    <message><source>Modifie %@</source><translation>Editing %@</translation></message>
    <message><source>Modifie les paramètres du scénario</source><translation>Editing the scenario’s parameters</translation></message>
    <message><source>Scénario partagé · gérer les enseignants invités</source><translation>Shared scenario · manage invited teachers</translation></message>
    <message><source>Partager ce scénario avec des collègues</source><translation>Share this scenario with colleagues</translation></message>
</context>
</TS>
