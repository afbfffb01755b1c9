// Debian's chromium, headless, as the page test and the page bench drive it:
// no browser download, no network of its own, a fresh profile. Its sandbox
// refuses to start as root, so only then is it turned off.

import { mkdtempSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export function launchChromium() {
  const asRoot = process.geteuid?.() === 0;
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: 'new',
    args: [...(asRoot ? ['--no-sandbox'] : []), '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           `--user-data-dir=${mkdtempSync(path.join(os.tmpdir(), 'velbrin-chromium-'))}`],
  });
}
