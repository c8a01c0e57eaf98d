// The effect voices of engine/audio/AudioBackend.h against Web Audio: the
// steps of tests/engine/AudioContract.json, which the desktop's tests run
// against the SDL2_mixer backend.
'use strict';
const fs = require('fs');
const path = require('path');

const CONTRACT = path.join(__dirname, '..', 'engine', 'AudioContract.json');

module.exports = function addAudioTests(tests, { check, withGame }) {
  tests['audio-contract'] = () => withGame(async ({ page, problems }) => {
    const contract = JSON.parse(fs.readFileSync(CONTRACT, 'utf8'));
    const failures = await page.evaluate(async (c) => {
      const A = Module.wimbrelAudio;
      const file = '/resources/3_1.mp3';
      await A.decode(file);
      // From here on one task: no frame of the game's can start a sound in between.
      A.stopAll();
      const base = 500000;  // clear of the game's own handles
      const out = [];
      if (A.maxVoices !== c.voices) out.push(`the limit is ${A.maxVoices}, not ${c.voices}`);
      const each = (r, f) => { for (let h = r[0]; h <= r[1]; h++) f(base + h); };
      for (const s of c.steps) {
        if (s.play) each(s.play, (h) => A.playEffect(file, true, s.pitch || 1, 0, 0.05, h));
        if (s.stop) each(s.stop, (h) => A.stopEffect(h));
        if (s.stopAll) A.stopAll();
        if (A.playingCount() !== s.playing) out.push(`${s.what}: ${A.playingCount()} playing, not ${s.playing}`);
        if (s.sounding) each(s.sounding, (h) => { if (!A.effectPlaying(h)) out.push(`${s.what}: ${h - base} silent`); });
        if (s.silent) each(s.silent, (h) => { if (A.effectPlaying(h)) out.push(`${s.what}: ${h - base} sounds`); });
        if (s.pitch) each(s.play, (h) => {
          const rate = A.voices.get(h) && A.voices.get(h).src.playbackRate.value;
          if (rate !== 1) out.push(`${s.what}: ${h - base} plays at ${rate}`);
        });
      }
      A.stopAll();
      return out;
    }, contract);
    check(failures.length === 0, failures.slice(0, 10).join('; '));
    check(problems.length === 0, problems.join('; '));
  });
};
