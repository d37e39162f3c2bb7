#!/usr/bin/env python3
"""Serves a 20 MB server-sent-event chat answer on the loopback interface (serve PORTFILE), or
reads it the way a well-written Python client would (read URL RUNS)."""
import http.client, http.server, json, resource, sys, time, urllib.parse

def body():
    piece = b'data: {"choices":[{"delta":{"content":"mot "}}]}\n\n'
    tail = b'data: {"choices":[{"delta":{},"finish_reason":"stop"}]}\n\ndata: [DONE]\n\n'
    count = (19_990_000 - len(tail)) // len(piece)
    return piece * count + tail

class Handler(http.server.BaseHTTPRequestHandler):
    data = body()
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.end_headers()
        view = memoryview(self.data)
        for at in range(0, len(view), 65536):
            self.wfile.write(view[at:at + 65536])
    def log_message(self, *args):
        pass

def serve(portfile):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    with open(portfile, "w") as f:
        f.write(str(server.server_address[1]))
    server.serve_forever()

def read(url, runs):
    parts = urllib.parse.urlsplit(url)
    for i in range(runs):
        start = time.perf_counter()
        conn = http.client.HTTPConnection(parts.hostname, parts.port)
        conn.request("POST", parts.path + "/chat/completions", body=b"{}",
                     headers={"Content-Type": "application/json"})
        resp = conn.getresponse()
        text = []
        for line in resp:
            if not line.startswith(b"data:"):
                continue
            payload = line[5:].strip(b" \t\r\n")
            if payload == b"[DONE]":
                break
            choice = json.loads(payload)["choices"][0]
            text.append(choice.get("delta", {}).get("content", ""))
            if isinstance(choice.get("finish_reason"), str):
                break
        answer = "".join(text)
        conn.close()
        print(f"run {i}: {(time.perf_counter() - start) * 1000:.1f} ms, {len(answer)} characters")
    print(f"peak memory: {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss} kB")

if __name__ == "__main__":
    if sys.argv[1] == "serve":
        serve(sys.argv[2])
    else:
        read(sys.argv[2], int(sys.argv[3]))
