// The caller's terminal: the door's CP437 bytes from the gateway's WebSocket
// drawn as a PC's 80x25 text screen, and his keys sent back as CP437 bytes.
"use strict";

(function () {
  const columns = 80;
  const rows = 25;
  const cp437 = window.skyCp437;
  const byteOf = new Map();
  for (let byte = 0x20; byte < 0x100; byte++) {
    if (!byteOf.has(cp437[byte])) {
      byteOf.set(cp437[byte], byte);
    }
  }

  // The PC's 16 colours, in the terminal's order.
  const theme = {
    background: "#000000", foreground: "#aaaaaa", cursor: "#aaaaaa", cursorAccent: "#000000",
    black: "#000000", red: "#aa0000", green: "#00aa00", yellow: "#aa5500",
    blue: "#0000aa", magenta: "#aa00aa", cyan: "#00aaaa", white: "#aaaaaa",
    brightBlack: "#555555", brightRed: "#ff5555", brightGreen: "#55ff55", brightYellow: "#ffff55",
    brightBlue: "#5555ff", brightMagenta: "#ff55ff", brightCyan: "#55ffff", brightWhite: "#ffffff",
  };

  const status = document.getElementById("status");
  let socket = null;
  let ended = false;

  // The door's bytes as the terminal's text. As ANSI.SYS does, a form feed
  // and ESC[2J clear the screen and home the cursor; control bytes stay
  // controls; every other byte is its PC glyph. `escape` follows an ESC[2J
  // split across messages.
  let escape = 0;
  function decode(bytes) {
    let text = "";
    for (const byte of bytes) {
      if (byte === 0x0c) {
        text += "\x1b[2J\x1b[H";
        escape = 0;
        continue;
      }
      text += byte < 0x20 ? String.fromCharCode(byte) : String.fromCodePoint(cp437[byte]);
      if (byte === 0x1b) {
        escape = 1;
      } else if (escape === 1 && byte === 0x5b) {
        escape = 2;
      } else if (escape === 2 && byte === 0x32) {
        escape = 3;
      } else if (escape === 3 && byte === 0x4a) {
        text += "\x1b[H";
        escape = 0;
      } else {
        escape = 0;
      }
    }
    return text;
  }

  // What he types as CP437 bytes: Backspace is BS, as a BBS expects;
  // anything the PC cannot show is dropped.
  function encode(text) {
    const bytes = [];
    for (const character of text) {
      const code = character.codePointAt(0);
      if (code === 0x7f) {
        bytes.push(0x08);
      } else if (code < 0x80) {
        bytes.push(code);
      } else if (byteOf.has(code)) {
        bytes.push(byteOf.get(code));
      }
    }
    return new Uint8Array(bytes);
  }

  function send(text) {
    if (!ended && socket && socket.readyState === WebSocket.OPEN) {
      const bytes = encode(text);
      if (bytes.length > 0) {
        socket.send(bytes);
      }
    }
  }

  function end(message) {
    ended = true;
    term.options.disableStdin = true;
    term.options.cursorBlink = false;
    status.textContent = message;
    document.body.classList.add("ended");
  }

  // On a screen narrower than the PC's, the terminal is scaled to fit.
  function fit() {
    const scale = Math.min(1, (document.documentElement.clientWidth - 8) / (columns * 8));
    const screen = document.getElementById("screen");
    document.getElementById("terminal").style.transform = scale < 1 ? "scale(" + scale + ")" : "";
    screen.style.width = Math.floor(columns * 8 * scale) + "px";
    screen.style.height = Math.floor(rows * 16 * scale) + "px";
  }

  const term = new Terminal({
    cols: columns,
    rows: rows,
    scrollback: 0,
    fontFamily: '"SKY HOLLOW PC"',
    fontSize: 16,
    lineHeight: 1,
    letterSpacing: 0,
    fontWeight: "normal",
    fontWeightBold: "normal",
    drawBoldTextInBrightColors: true,
    cursorBlink: true,
    theme: theme,
  });
  window.term = term;

  function call() {
    const path = location.pathname.replace(/[^/]*$/, "") + "ws";
    socket = new WebSocket((location.protocol === "https:" ? "wss://" : "ws://") + location.host + path);
    socket.binaryType = "arraybuffer";
    socket.onopen = function () {
      status.textContent = "Connected.";
    };
    socket.onmessage = function (event) {
      if (event.data instanceof ArrayBuffer) {
        term.write(decode(new Uint8Array(event.data)));
      }
    };
    socket.onclose = function (event) {
      if (ended) {
        return;
      }
      if (event.code === 1000) {
        end("The call has ended. Reload the page to call again.");
      } else if (event.code === 1008 && event.reason) {
        end(event.reason + " Reload the page to call again.");
      } else {
        end("The connection was lost. Reload the page to call again.");
      }
    };
  }

  for (const button of document.querySelectorAll("#keys button")) {
    button.addEventListener("click", function () {
      const key = button.dataset.key;
      if (key === "keyboard") {
        term.focus();
      } else {
        send(key === "enter" ? "\r" : key === "esc" ? "\x1b" : key);
      }
    });
  }

  term.onData(send);
  window.addEventListener("resize", fit);
  // The terminal measures its cells in the PC font, so it must be loaded.
  document.fonts.load('16px "SKY HOLLOW PC"').finally(function () {
    term.open(document.getElementById("terminal"));
    fit();
    term.focus();
    call();
  });
})();
