// JavaScript the game links with (emcc --js-library).
mergeInto(LibraryManager.library, {
  // SDL2's browser audio calls these from its inline JavaScript; emscripten's own SDL2 port
  // would ask for them, SDL2 built from Debian's source cannot. main() calls this once.
  commuter_keep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  commuter_keep_sdl_helpers: function () {},

  // The canvas's pixels per CSS pixel, as SDL sizes the canvas by it: the device's, capped
  // (Module.commuterMaxPixelRatio, 2 by default) so a phone's 3x screen does not more than
  // double the pixels every frame fills.
  emscripten_get_device_pixel_ratio: function () {
    var dpr = (typeof devicePixelRatio === 'number' && devicePixelRatio > 0) ? devicePixelRatio : 1.0;
    return Math.min(dpr, Module.commuterMaxPixelRatio || 2);
  },
});
