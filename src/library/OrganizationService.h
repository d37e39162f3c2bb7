#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace lumetra {

// A folder of the account as the web service holds it.
struct RemoteOrganizationFolder
{
    qint64 id = 0;
    QString name;
    // A colour name; anything but the seven known ones reads as slate.
    QString color;

    bool operator==(const RemoteOrganizationFolder &) const = default;
};

// Where the web service files one of the account's designs.
struct RemoteOrganizationItem
{
    qint64 designID = 0;
    std::optional<qint64> folderID;
    bool isFavorite = false;
    QStringList tags;

    bool operator==(const RemoteOrganizationItem &) const = default;
};

// One change sent to the web service; each kind carries only its own fields.
struct OrganizationAction
{
    enum class Kind { createFolder, updateFolder, deleteFolder, setOrganization };

    Kind kind = Kind::setOrganization;
    // The site's folder, for updateFolder and deleteFolder.
    qint64 folderID = 0;
    QString name;
    QString color;
    // setOrganization: the design, its folder (none: in no folder), favourite mark and tags.
    qint64 designID = 0;
    std::optional<qint64> designFolderID;
    bool favorite = false;
    QStringList tags;

    bool operator==(const OrganizationAction &) const = default;
};

struct OrganizationReply
{
    bool success = false;
    // The folder as the site stored it, after createFolder.
    std::optional<RemoteOrganizationFolder> folder;
};

// How the organization store reaches the web service; the account's sync layer provides it.
// organize() fails with a UserError whose message the store keeps.
class OrganizationService
{
public:
    virtual ~OrganizationService() = default;
    virtual QCoro::Task<OrganizationReply> organize(OrganizationAction action) = 0;
};

} // namespace lumetra
