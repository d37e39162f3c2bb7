#!/usr/bin/env python3
"""A local double of Lumetra's web service, for tests and benchmarks.

It serves the OAuth endpoints, the REST API under /api/v1, the public scenario search and the
site's page index under /pagefind/ (files of a folder the test names) over real TLS on 127.0.0.1, keeps its state in memory and is steered through its standard input: one
JSON command a line, one JSON answer a line on standard output. On start it makes a throw-away
certificate authority with openssl in the folder given as its only argument and prints
{"port", "issuer", "ca"} as its first line. Its clock is virtual: only the "time" command moves
it. It never logs a request, a header or a token.

Commands ({"cmd": name, ...}): reset; addUser {username, email}; issueTokens {user};
authorize {user, decision: approve|deny, state, iss (null: left out), code, extra: [[k, v]]} for
the next authorization pages; time {now, advance}; createDesign {owner, title, document,
members: {user: role}, public}; edit {design, title, document} (another client's change);
editMeta {design, meta} (another client's change of some "meta" fields, made on the current
copy in one step); addPresence {design, user, clientId, focus}; designs; organization; folders;
organize {user, action, ...} (another client's organization change, as organize_designs.php
takes it); requests {clear};
firstSaves {mode: dedup|duplicate}; lagListing {on}; omitFolders {on}; presenceTTL {seconds};
tokenLifetimes {access, refresh}; tokens; clearFaults; release {gate}; quit;
pageIndex {root} (serves root/<language>/... under /pagefind/<language>/, kept across reset); and
fault {endpoint, kind, times (1), bodyHas, ...} queued per endpoint file name, one taken per request
(whose body holds bodyHas, when given):
  reply {status, contentType, body | json, gate}  answer this instead (once "release {gate}"
                                            came, when a gate is given), nothing applied
  redirect {location}                       a 302, nothing applied
  delay {ms}                                wait, then serve as usual
  lateReply {ms}                            serve at once, then wait before answering
  holdReply {gate}                          serve at once, then answer on "release {gate}"
  competingEdit {design, title, document}   another client's change first, then serve
  patch {set: {"a.0.b": value}, remove}     serve, then change the JSON of a 2xx reply
  contentType {contentType}                 serve with another content type
  pad {bytes, declareLength (true)}         serve, padding the body with spaces
  truncate                                  serve, closing before the declared length
  reset                                     apply, then reset the connection unanswered
"""

import base64
import copy
import hashlib
import http.server
import json
import os
import re
import secrets
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time
import urllib.parse
from collections import deque
from datetime import datetime, timezone

CLIENT_ID = "lumetra-mac"
SCOPES = "designs:read designs:write"
UUID = re.compile(r"^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$")
ROLES = ("editor", "viewer")
CODE_SECONDS = 60
PAGE_SIZE = 12


def make_certificates(folder):
    def run(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True)

    ca_key, ca = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr = os.path.join(folder, "server.key"), os.path.join(folder, "server.csr")
    cert, ext = os.path.join(folder, "server.pem"), os.path.join(folder, "server.ext")
    curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("req", "-x509", *curve, "-keyout", ca_key, "-out", ca, "-days", "2",
        "-subj", "/CN=Lumetra test authority",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *curve, "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1")
    with open(ext, "w") as f:
        f.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n")
    run("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
        "-out", cert, "-days", "2", "-extfile", ext)
    return ca, cert, key


def token(prefix):
    return prefix + base64.urlsafe_b64encode(secrets.token_bytes(32)).decode().rstrip("=")


def challenge_of(verifier):
    digest = hashlib.sha256(verifier.encode()).digest()
    return base64.urlsafe_b64encode(digest).decode().rstrip("=")


class Refusal(Exception):
    """An answer other than success: status and JSON body."""

    def __init__(self, status, description=None, body=None):
        super().__init__(status)
        self.status = status
        if body is None:
            body = {"success": False}
            if description:
                body["error_description"] = description
        self.body = body


class Abort(Exception):
    """The connection was ended on purpose; nothing more is written."""


def is_int(value):
    return isinstance(value, int) and not isinstance(value, bool)


class State:
    def __init__(self):
        self.lock = threading.RLock()
        self.page_index = None
        self.reset()

    def reset(self):
        self.now = 1_800_000_000.0
        self.users = {}
        self.next_id = {"user": 1, "design": 1, "folder": 1}
        self.designs = {}
        self.client_uuids = {}
        self.folders = {}
        self.organization = {}
        self.access = {}
        self.refresh = {}
        self.codes = {}
        self.presence = {}
        self.faults = {}
        # A reset frees replies still held, so no handler thread outlives its test.
        for gate in getattr(self, "gates", {}).values():
            gate.set()
        self.gates = {}
        self.requests = []
        self.authorize = {"decision": "approve"}
        self.first_saves = "dedup"
        self.lagging = None
        self.omit_folders = False
        self.presence_ttl = 30.0
        self.lifetimes = {"access": 900, "refresh": 2_592_000}

    def gate(self, name):
        with self.lock:
            return self.gates.setdefault(name, threading.Event())

    def new_id(self, kind):
        value = self.next_id[kind]
        self.next_id[kind] += 1
        return value

    def stamp(self):
        return datetime.fromtimestamp(self.now, timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")

    # Accounts and tokens.

    def add_user(self, username, email):
        uid = self.new_id("user")
        self.users[uid] = {"id": uid, "username": username, "email": email}
        return uid

    def issue(self, uid):
        access, refresh = token("lat_"), token("lrt_")
        self.access[access] = {"user": uid, "expires": self.now + self.lifetimes["access"],
                               "refresh": refresh}
        self.refresh[refresh] = {"user": uid, "expires": self.now + self.lifetimes["refresh"],
                                 "access": access}
        return access, refresh

    def revoke_refresh(self, refresh):
        entry = self.refresh.pop(refresh, None)
        if entry:
            self.access.pop(entry["access"], None)

    def bearer(self, header):
        if not header or not header.startswith("Bearer "):
            raise Refusal(401, "Jeton d’accès manquant.")
        entry = self.access.get(header[len("Bearer "):])
        if not entry or entry["expires"] <= self.now:
            raise Refusal(401, "Jeton d’accès refusé.")
        return entry["user"]

    # Designs as one account sees them.

    def role(self, design, uid):
        if design["owner"] == uid:
            return "owner"
        return design["members"].get(uid)

    def accessible(self, did, uid, designs=None):
        design = (designs if designs is not None else self.designs).get(did)
        if not design or not self.role(design, uid):
            raise Refusal(404, "Scénario introuvable.")
        return design

    def summary(self, design, uid, organization=None):
        organization = self.organization if organization is None else organization
        owner = self.users[design["owner"]]
        entry = organization.get((uid, design["id"]), {})
        item = {"id": design["id"], "title": design["title"], "revision": design["revision"],
                "updatedAt": design["updatedAt"], "createdAt": design["createdAt"],
                "role": self.role(design, uid), "owner": owner["username"],
                "shared": bool(design["members"]), "isFavorite": entry.get("isFavorite", False),
                "tags": entry.get("tags", [])}
        if entry.get("folderId") is not None:
            item["folderId"] = entry["folderId"]
        return item

    def full(self, design, uid):
        return {"id": design["id"], "title": design["title"], "revision": design["revision"],
                "updatedAt": design["updatedAt"], "document": design["document"],
                "role": self.role(design, uid)}

    def sharing(self, design, uid):
        owner = self.users[design["owner"]]
        members = [{"id": owner["id"], "username": owner["username"], "role": "owner",
                    "email": owner["email"]}]
        for member in sorted(design["members"]):
            user = self.users[member]
            members.append({"id": member, "username": user["username"],
                            "role": design["members"][member], "email": user["email"]})
        return {"designId": design["id"], "canManage": design["owner"] == uid,
                "members": members}

    def create_design(self, owner, title, document, client_uuid=None):
        did = self.new_id("design")
        self.designs[did] = {"id": did, "owner": owner, "title": title, "revision": 1,
                             "document": document, "createdAt": self.stamp(),
                             "updatedAt": self.stamp(), "members": {}, "public": False,
                             "client_uuid": client_uuid}
        return self.designs[did]

    def edit(self, design, title=None, document=None):
        if title is not None:
            design["title"] = title
        if document is not None:
            design["document"] = document
        design["revision"] += 1
        design["updatedAt"] = self.stamp()

    def present(self, did):
        registry = self.presence.setdefault(did, {})
        for client in [c for c, e in registry.items() if self.now - e["seen"] > self.presence_ttl]:
            del registry[client]
        return registry


STATE = State()


def field(body, key, kind, required=True):
    """A member of a request body, or None when it may be absent."""
    value = body.get(key)
    if value is None:
        if required:
            raise Refusal(422, f"Champ manquant : {key}.")
        return None
    ok = {"int": is_int, "text": lambda v: isinstance(v, str),
          "flag": lambda v: isinstance(v, bool), "object": lambda v: isinstance(v, dict),
          "texts": lambda v: isinstance(v, list) and all(isinstance(t, str) for t in v)}[kind]
    if not ok(value):
        raise Refusal(422, f"Champ invalide : {key}.")
    return value


class Api:
    """The REST endpoints; each takes the account, the query and the JSON body."""

    def __init__(self, state):
        self.s = state

    def me(self, uid, query, body):
        return {"success": True, "user": dict(self.s.users[uid])}

    def list_designs(self, uid, query, body):
        designs, organization, folders = self.s.designs, self.s.organization, self.s.folders
        if self.s.lagging is not None:
            designs, organization, folders = self.s.lagging
        items = [self.s.summary(d, uid, organization) for d in designs.values()
                 if self.s.role(d, uid)]
        reply = {"success": True, "items": items}
        if not self.s.omit_folders:
            reply["folders"] = [{"id": f["id"], "name": f["name"], "color": f["color"]}
                                for f in folders.values() if f["owner"] == uid]
        return reply

    def design_id(self, query):
        values = query.get("design_id", [])
        if len(values) != 1 or not values[0].isdigit():
            raise Refusal(422, "Identifiant de scénario invalide.")
        return int(values[0])

    def get_design(self, uid, query, body):
        design = self.s.accessible(self.design_id(query), uid)
        return {"success": True, "design": self.s.full(design, uid)}

    def save_design(self, uid, query, body):
        client_uuid = field(body, "client_uuid", "text")
        if not UUID.match(client_uuid):
            raise Refusal(422, "Identifiant client invalide.")
        did = field(body, "design_id", "int", required=False)
        expected = field(body, "expected_revision", "int", required=False)
        title = field(body, "title", "text")
        document = field(body, "document", "object")
        if did is None:
            if expected is not None:
                raise Refusal(422, "Révision attendue sans scénario.")
            key = (uid, client_uuid.upper())
            known = self.s.designs.get(self.s.client_uuids.get(key))
            if known and self.s.first_saves == "dedup":
                return {"success": True, "design": self.s.summary(known, uid)}
            design = self.s.create_design(uid, title, document, client_uuid.upper())
            self.s.client_uuids.setdefault(key, design["id"])
            return {"success": True, "design": self.s.summary(design, uid)}
        if expected is None:
            raise Refusal(422, "Révision attendue manquante.")
        design = self.s.accessible(did, uid)
        if self.s.role(design, uid) == "viewer":
            raise Refusal(403, "Lecture seule.")
        if design["revision"] != expected:
            raise Refusal(409, "Le scénario a changé.")
        self.s.edit(design, title, document)
        return {"success": True, "design": self.s.summary(design, uid)}

    def delete_design(self, uid, query, body):
        did = field(body, "design_id", "int")
        expected = field(body, "expected_revision", "int")
        design = self.s.accessible(did, uid)
        if design["owner"] != uid:
            raise Refusal(403, "Seul le propriétaire peut supprimer.")
        if design["revision"] != expected:
            raise Refusal(409, "Le scénario a changé.")
        del self.s.designs[did]
        self.s.presence.pop(did, None)
        for key in [k for k in self.s.organization if k[1] == did]:
            del self.s.organization[key]
        return {"success": True, "deleted": {"id": did}}

    def presence(self, uid, query, body):
        did = field(body, "design_id", "int")
        client = field(body, "client_id", "text")
        if not UUID.match(client):
            raise Refusal(422, "Identifiant de fenêtre invalide.")
        focus = field(body, "focus", "text", required=False)
        leave = field(body, "leave", "flag", required=False)
        design = self.s.accessible(did, uid)
        registry = self.s.present(did)
        if leave:
            registry.pop(client, None)
        else:
            registry[client] = {"user": uid, "focus": focus, "seen": self.s.now}
        participants = []
        for other, entry in registry.items():
            if other == client:
                continue
            item = {"userId": entry["user"], "username": self.s.users[entry["user"]]["username"],
                    "clientId": other}
            if entry["focus"] is not None:
                item["focus"] = entry["focus"]
            participants.append(item)
        return {"success": True, "presence": {"revision": design["revision"],
                                              "shared": bool(design["members"]),
                                              "participants": participants}}

    def owned(self, body, uid):
        design = self.s.accessible(field(body, "design_id", "int"), uid)
        if design["owner"] != uid:
            raise Refusal(403, "Seul le propriétaire gère le partage.")
        return design

    def role_of(self, body):
        role = field(body, "role", "text")
        if role not in ROLES:
            raise Refusal(422, "Rôle inconnu.")
        return role

    def collaborators(self, uid, query, body):
        design = self.s.accessible(self.design_id(query), uid)
        return {"success": True, "sharing": self.s.sharing(design, uid)}

    def share_design(self, uid, query, body):
        design = self.owned(body, uid)
        email = field(body, "email", "text").strip().lower()
        role = self.role_of(body)
        match = [u for u in self.s.users.values() if u["email"].lower() == email]
        if not match:
            raise Refusal(422, "Aucun compte vérifié ne correspond à cette adresse.")
        if match[0]["id"] == uid:
            raise Refusal(422, "Vous êtes déjà propriétaire de ce scénario.")
        design["members"][match[0]["id"]] = role
        return {"success": True, "sharing": self.s.sharing(design, uid)}

    def collaborator_role(self, uid, query, body):
        design = self.owned(body, uid)
        member = field(body, "user_id", "int")
        role = self.role_of(body)
        if member not in design["members"]:
            raise Refusal(404, "Ce membre n’a pas accès au scénario.")
        design["members"][member] = role
        return {"success": True, "sharing": self.s.sharing(design, uid)}

    def unshare_design(self, uid, query, body):
        design = self.s.accessible(field(body, "design_id", "int"), uid)
        member = field(body, "user_id", "int")
        if member == uid and design["owner"] != uid:
            del design["members"][uid]
            return {"success": True}
        if design["owner"] != uid:
            raise Refusal(403, "Seul le propriétaire gère le partage.")
        if member not in design["members"]:
            raise Refusal(404, "Ce membre n’a pas accès au scénario.")
        del design["members"][member]
        return {"success": True, "sharing": self.s.sharing(design, uid)}

    def folder(self, body, uid):
        folder = self.s.folders.get(field(body, "id", "int"))
        if not folder or folder["owner"] != uid:
            raise Refusal(404, "Dossier introuvable.")
        return folder

    def organize_designs(self, uid, query, body):
        action = field(body, "action", "text")
        if action == "create_folder":
            name, color = field(body, "name", "text"), field(body, "color", "text")
            if field(body, "autoNumber", "flag", required=False):
                taken = {f["name"] for f in self.s.folders.values() if f["owner"] == uid}
                base, n = name, 2
                while name in taken:
                    name, n = f"{base} {n}", n + 1
            fid = self.s.new_id("folder")
            self.s.folders[fid] = {"id": fid, "name": name, "color": color, "owner": uid}
            return {"success": True, "id": fid,
                    "folder": {"id": fid, "name": name, "color": color}}
        if action == "update_folder":
            folder = self.folder(body, uid)
            folder["name"], folder["color"] = field(body, "name", "text"), field(body, "color",
                                                                                 "text")
            return {"success": True, "folder": {k: folder[k] for k in ("id", "name", "color")}}
        if action == "delete_folder":
            folder = self.folder(body, uid)
            del self.s.folders[folder["id"]]
            for entry in self.s.organization.values():
                if entry.get("folderId") == folder["id"]:
                    entry["folderId"] = None
            return {"success": True, "id": folder["id"]}
        if action == "set_organization":
            did = field(body, "designId", "int")
            self.s.accessible(did, uid)
            if "folderId" not in body:
                raise Refusal(422, "Champ manquant : folderId.")
            fid = field(body, "folderId", "int", required=False)
            if fid is not None and self.s.folders.get(fid, {}).get("owner") != uid:
                raise Refusal(404, "Dossier introuvable.")
            entry = {"folderId": fid, "isFavorite": field(body, "favorite", "flag"),
                     "tags": field(body, "tags", "texts")}
            self.s.organization[(uid, did)] = entry
            organization = {"designId": did, "isFavorite": entry["isFavorite"],
                            "tags": entry["tags"]}
            if fid is not None:
                organization["folderId"] = fid
            return {"success": True, "organization": organization}
        raise Refusal(422, "Action inconnue.")


GETS = {"me.php", "list_designs.php", "get_design.php", "collaborators.php"}
POSTS = {"save_design.php", "delete_design.php", "presence.php", "share_design.php",
         "collaborator_role.php", "unshare_design.php", "organize_designs.php"}


def patched(reply, fault):
    """The reply with members set or removed at dotted paths ("design.revision")."""
    reply = copy.deepcopy(reply)
    for path, value in fault.get("set", {}).items():
        *parents, last = path.split(".")
        target = reply
        for key in parents:
            target = target[int(key)] if isinstance(target, list) else target[key]
        if isinstance(target, list):
            target[int(last)] = value
        else:
            target[last] = value
    for path in fault.get("remove", []):
        *parents, last = path.split(".")
        target = reply
        for key in parents:
            target = target[int(key)] if isinstance(target, list) else target[key]
        if isinstance(target, list):
            if int(last) < len(target):
                target.pop(int(last))
        else:
            target.pop(last, None)
    return reply


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LumetraDouble"
    sys_version = ""

    def setup(self):
        # Headers and body leave in separate writes; without this each reply waits for the
        # client's delayed acknowledgement.
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.request = self.server.tls.wrap_socket(self.request, server_side=True)
        super().setup()

    def handle(self):
        try:
            super().handle()
        except (Abort, ConnectionError, ssl.SSLError, OSError):
            pass

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        self.serve("GET")

    def do_POST(self):
        self.serve("POST")

    def do_PUT(self):
        self.serve("PUT")

    def do_DELETE(self):
        self.serve("DELETE")

    # One request: record it, take its fault, answer.

    def serve(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        target = urllib.parse.urlsplit(self.path)
        name = target.path.rsplit("/", 1)[-1]
        with STATE.lock:
            STATE.requests.append({
                "method": method, "path": target.path,
                "query": urllib.parse.parse_qsl(target.query, keep_blank_values=True),
                "headers": {k.lower(): v for k, v in self.headers.items()},
                "body": raw.decode("utf-8", "replace")})
            queue = STATE.faults.get(name)
            fault = queue[0] if queue else None
            if fault and fault.get("bodyHas", "") not in raw.decode("utf-8", "replace"):
                fault = None
            if fault:
                fault["times"] = fault.get("times", 1) - 1
                if fault["times"] <= 0:
                    queue.popleft()
        kind = fault and fault.get("kind")
        if kind == "delay":
            time.sleep(fault["ms"] / 1000.0)
        if kind == "reply":
            if "gate" in fault:
                STATE.gate(fault["gate"]).wait(60)
            body = fault.get("body")
            if body is None:
                body = json.dumps(fault.get("json", {"success": False}))
            self.answer(fault.get("status", 500), body.encode(),
                        fault.get("contentType", "application/json"))
            return
        if kind == "redirect":
            self.answer(302, b"<p>Moved</p>", "text/html",
                        {"Location": fault.get("location", "https://127.0.0.1:1/elsewhere")})
            return
        with STATE.lock:
            if kind == "competingEdit":
                STATE.edit(STATE.designs[fault["design"]], fault.get("title"),
                           fault.get("document"))
            status, headers, body = self.route(method, target, name, raw)
        if isinstance(body, (dict, list)):
            if kind == "patch" and 200 <= status < 300:
                body = patched(body, fault)
            body = json.dumps(body, ensure_ascii=False).encode()
        content_type = headers.pop("Content-Type", "application/json")
        if kind == "lateReply":
            time.sleep(fault["ms"] / 1000.0)
        if kind == "holdReply":
            STATE.gate(fault["gate"]).wait(60)
        if kind == "reset":
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
            self.connection.close()
            raise Abort()
        if kind == "contentType":
            content_type = fault["contentType"]
        if kind == "pad":
            body = body + b" " * (fault["bytes"] - len(body))
        if kind == "truncate":
            self.answer(status, body, content_type, headers, declared=len(body) + 64)
            return
        declare = not (kind == "pad" and fault.get("declareLength") is False)
        self.answer(status, body, content_type, headers, declared=len(body) if declare else None)

    def answer(self, status, body, content_type, headers=None, declared=-1):
        if declared == -1:
            declared = len(body)
        self.send_response_only(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        for key, value in (headers or {}).items():
            self.send_header(key, value)
        self.send_header("Cache-Control", "no-store")
        if declared is None or declared != len(body):
            self.send_header("Connection", "close")
            self.close_connection = True
        if declared is not None:
            self.send_header("Content-Length", str(declared))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        if self.close_connection:
            try:
                self.connection.unwrap()
            except (ssl.SSLError, OSError):
                pass

    def route(self, method, target, name, raw):
        query = urllib.parse.parse_qs(target.query, keep_blank_values=True)
        try:
            if target.path == "/oauth-authorize.php" and method == "GET":
                return self.authorize(query)
            if target.path == "/oauth-token.php" and method == "POST":
                return self.token_endpoint(raw)
            if target.path == "/oauth-revoke.php" and method == "POST":
                return self.revoke(raw)
            if target.path == "/search_public_designs.php" and method == "GET":
                return 200, {}, self.search(query)
            if target.path.startswith("/pagefind/") and method == "GET":
                return self.page_index(target.path[len("/pagefind/"):])
            if target.path.startswith("/api/v1/") and target.path.count("/") == 3:
                return 200, {}, self.api(method, name, query, raw)
            raise Refusal(404, "Adresse inconnue.")
        except Refusal as refusal:
            return refusal.status, {}, refusal.body

    def api(self, method, name, query, raw):
        if name not in GETS | POSTS:
            raise Refusal(404, "Adresse inconnue.")
        if method != ("GET" if name in GETS else "POST"):
            raise Refusal(405, "Méthode refusée.")
        uid = STATE.bearer(self.headers.get("Authorization"))
        body = {}
        if method == "POST":
            if self.headers.get("Content-Type", "").split(";")[0].strip() != "application/json":
                raise Refusal(400, "Le corps doit être du JSON.")
            try:
                body = json.loads(raw)
            except ValueError:
                raise Refusal(400, "Corps de requête illisible.")
            if not isinstance(body, dict):
                raise Refusal(400, "Corps de requête illisible.")
        return getattr(Api(STATE), name[:-len(".php")])(uid, query, body)

    # OAuth.

    def issuer(self):
        return f"https://127.0.0.1:{self.server.server_address[1]}"

    def authorize(self, query):
        single = {k: v[0] for k, v in query.items() if len(v) == 1}
        redirect = urllib.parse.urlsplit(single.get("redirect_uri", ""))
        if (single.get("client_id") != CLIENT_ID or redirect.scheme != "http"
                or redirect.hostname != "127.0.0.1" or not redirect.port
                or redirect.path != "/auth/callback" or redirect.query or redirect.fragment):
            return 400, {"Content-Type": "text/html"}, b"<p>Demande de connexion invalide.</p>"
        settings = STATE.authorize
        items = [("state", settings.get("state", single.get("state", "")))]
        if settings.get("iss", True) is not None:
            items.append(("iss", settings.get("iss", self.issuer())))
        scopes = set(single.get("scope", "").split(" "))
        valid = (single.get("response_type") == "code"
                 and single.get("code_challenge_method") == "S256"
                 and len(single.get("code_challenge", "")) == 43 and "state" in single
                 and {"designs:read", "designs:write"} <= scopes)
        if not valid:
            items.append(("error", "invalid_request"))
        elif settings.get("decision") == "deny":
            items.append(("error", "access_denied"))
        else:
            if settings.get("user") not in STATE.users:
                return 400, {"Content-Type": "text/html"}, b"<p>Aucun compte connecte.</p>"
            code = settings.get("code") or token("")
            STATE.codes[code] = {"user": settings["user"], "redirect": single["redirect_uri"],
                                 "challenge": single["code_challenge"],
                                 "expires": STATE.now + CODE_SECONDS, "used": False}
            items.insert(0, ("code", code))
        items += [tuple(pair) for pair in settings.get("extra", [])]
        location = single["redirect_uri"] + "?" + urllib.parse.urlencode(items)
        return 302, {"Location": location, "Content-Type": "text/html"}, b"<p>Redirection</p>"

    def form(self, raw):
        if self.headers.get("Content-Type", "").split(";")[0].strip() != \
                "application/x-www-form-urlencoded":
            raise Refusal(400, body={"error": "invalid_request"})
        pairs = urllib.parse.parse_qsl(raw.decode(), keep_blank_values=True)
        fields = dict(pairs)
        if len(fields) != len(pairs):
            raise Refusal(400, body={"error": "invalid_request"})
        if fields.get("client_id") != CLIENT_ID:
            raise Refusal(401, body={"error": "invalid_client"})
        return fields

    def token_endpoint(self, raw):
        fields = self.form(raw)
        grant = fields.get("grant_type")
        if grant == "authorization_code":
            code = STATE.codes.get(fields.get("code", ""))
            if not code or code["used"] or code["expires"] <= STATE.now \
                    or code["redirect"] != fields.get("redirect_uri") \
                    or challenge_of(fields.get("code_verifier", "")) != code["challenge"]:
                raise Refusal(400, body={"error": "invalid_grant"})
            code["used"] = True
            access, refresh = STATE.issue(code["user"])
        elif grant == "refresh_token":
            entry = STATE.refresh.get(fields.get("refresh_token", ""))
            if not entry or entry["expires"] <= STATE.now:
                raise Refusal(400, body={"error": "invalid_grant"})
            STATE.revoke_refresh(fields["refresh_token"])
            access, refresh = STATE.issue(entry["user"])
        else:
            raise Refusal(400, body={"error": "unsupported_grant_type"})
        return 200, {}, {"access_token": access, "refresh_token": refresh,
                         "token_type": "Bearer", "expires_in": STATE.lifetimes["access"],
                         "refresh_expires_in": STATE.lifetimes["refresh"], "scope": SCOPES}

    def revoke(self, raw):
        fields = self.form(raw)
        value = fields.get("token", "")
        if value in STATE.refresh:
            STATE.revoke_refresh(value)
        STATE.access.pop(value, None)
        return 200, {}, {"success": True}

    def page_index(self, relative):
        root = STATE.page_index
        if not root:
            raise Refusal(404, "Adresse inconnue.")
        path = os.path.realpath(os.path.join(root, urllib.parse.unquote(relative)))
        if not path.startswith(os.path.realpath(root) + os.sep) or not os.path.isfile(path):
            raise Refusal(404, "Adresse inconnue.")
        types = {".js": "text/javascript", ".json": "application/json", ".css": "text/css"}
        kind = types.get(os.path.splitext(path)[1], "application/octet-stream")
        with open(path, "rb") as f:
            return 200, {"Content-Type": kind}, f.read()

    def search(self, query):
        text = query.get("q", [""])[0].strip().lower()
        offset = int(query.get("offset", ["0"])[0] or 0)
        hits = [d for d in STATE.designs.values()
                if d["public"] and text in d["title"].lower()]
        page = hits[offset:offset + PAGE_SIZE]
        return {"count": len(hits),
                "results": [{"url": f"/scenario.php?id={d['id']}", "meta": {"title": d["title"]},
                             "excerpt": d["title"]} for d in page]}


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def control(command):
    """One command of the test: the answer is a JSON value."""
    name = command.get("cmd")
    s = STATE
    if name == "reset":
        s.reset()
        return {}
    if name == "addUser":
        return {"id": s.add_user(command["username"], command["email"])}
    if name == "issueTokens":
        access, refresh = s.issue(command["user"])
        return {"access": access, "refresh": refresh}
    if name == "authorize":
        s.authorize = {k: v for k, v in command.items() if k != "cmd"}
        s.authorize.setdefault("decision", "approve")
        return {}
    if name == "time":
        if "now" in command:
            s.now = float(command["now"])
        s.now += float(command.get("advance", 0))
        return {"now": s.now}
    if name == "clearFaults":
        s.faults.clear()
        return {}
    if name == "release":
        s.gate(command["gate"]).set()
        return {}
    if name == "fault":
        fault = {k: v for k, v in command.items() if k not in ("cmd", "endpoint")}
        s.faults.setdefault(command["endpoint"], deque()).append(fault)
        return {}
    if name == "createDesign":
        design = s.create_design(command["owner"], command.get("title", "Sans titre"),
                                 command.get("document", {}))
        for uid, role in command.get("members", {}).items():
            design["members"][int(uid)] = role
        design["public"] = bool(command.get("public", False))
        return {"id": design["id"], "revision": design["revision"]}
    if name == "edit":
        design = s.designs[command["design"]]
        s.edit(design, command.get("title"), command.get("document"))
        return {"revision": design["revision"]}
    if name == "editMeta":
        # Another client's change of a few fields of the current copy, in one step, so that
        # no save of the app can land between reading and writing it.
        design = s.designs[command["design"]]
        document = copy.deepcopy(design["document"])
        document.setdefault("meta", {}).update(command.get("meta", {}))
        s.edit(design, None, document)
        return {"revision": design["revision"]}
    if name == "addPresence":
        s.present(command["design"])[command["clientId"]] = {
            "user": command["user"], "focus": command.get("focus"), "seen": s.now}
        return {}
    if name == "designs":
        return [{**{k: v for k, v in d.items() if k != "members"},
                 "members": {str(k): v for k, v in d["members"].items()}}
                for d in s.designs.values()]
    if name == "organization":
        return [{"user": k[0], "design": k[1], **v} for k, v in s.organization.items()]
    if name == "folders":
        return sorted(s.folders.values(), key=lambda f: f["id"])
    if name == "organize":
        body = {k: v for k, v in command.items() if k not in ("cmd", "user")}
        return Api(s).organize_designs(command["user"], {}, body)
    if name == "requests":
        found = list(s.requests)
        if command.get("clear"):
            s.requests.clear()
        return found
    if name == "firstSaves":
        s.first_saves = command["mode"]
        return {}
    if name == "lagListing":
        s.lagging = copy.deepcopy((s.designs, s.organization, s.folders)) \
            if command.get("on") else None
        return {}
    if name == "omitFolders":
        s.omit_folders = bool(command.get("on"))
        return {}
    if name == "presenceTTL":
        s.presence_ttl = float(command["seconds"])
        return {}
    if name == "tokenLifetimes":
        s.lifetimes = {"access": command["access"], "refresh": command["refresh"]}
        return {}
    if name == "pageIndex":
        s.page_index = command["root"]
        return {}
    if name == "tokens":
        return {"access": len(s.access), "refresh": len(s.refresh)}
    raise KeyError(name)


def main():
    folder = sys.argv[1]
    ca, cert, key = make_certificates(folder)
    server = Server(("127.0.0.1", 0), Handler)
    server.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    server.tls.load_cert_chain(cert, key)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    print(json.dumps({"port": port, "issuer": f"https://127.0.0.1:{port}", "ca": ca}),
          flush=True)
    for line in sys.stdin:
        if not line.strip():
            continue
        try:
            command = json.loads(line)
            if command.get("cmd") == "quit":
                break
            with STATE.lock:
                answer = {"ok": True, "value": control(command)}
        except Exception as error:  # the test sees what went wrong
            answer = {"ok": False, "error": f"{type(error).__name__}: {error}"}
        print(json.dumps(answer, ensure_ascii=False), flush=True)
    server.shutdown()


if __name__ == "__main__":
    main()
