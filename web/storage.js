// The app's private folder in the page: /gadgel lives in memory and is kept in IndexedDB.
// Before the program starts the folder is filled from IndexedDB; after every file the app writes
// the program asks for the folder to be written back (gadgelSyncStorage). Requests that come
// while a write-back runs are folded into one more run after it.
(function () {
  var busy = false, again = false;
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir('/gadgel');
    FS.mount(IDBFS, {}, '/gadgel');
    addRunDependency('gadgel-storage');
    FS.syncfs(true, function (err) {
      if (err) (Module.printErr || console.error)('Storage: cannot read the saved files from IndexedDB (' + err + '); starting afresh');
      removeRunDependency('gadgel-storage');
    });
  });
  // A write-back lists the folder at once but reads each file later, once IndexedDB has answered; a file the app
  // renamed meanwhile (its save goes through a temporary name) is then missing (ENOENT) and that write-back stops.
  // The folder is settled again by then, so it is written back afresh; only repeated failures are reported.
  var ENOENT = 44, failures = 0, MAX_RETRIES = 5;
  Module.gadgelSyncStorage = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) {
        var vanished = err.errno === ENOENT;
        if (vanished && failures < MAX_RETRIES) {
          failures++;
          again = true;
        } else {
          (Module.printErr || console.error)('Storage: cannot write the saved files to IndexedDB (' + err +
                                             (err.errno !== undefined ? ', errno ' + err.errno : '') + ')');
          failures = 0;
        }
      } else {
        failures = 0;
      }
      if (again) { again = false; Module.gadgelSyncStorage(); }
    });
  };
  // True when everything the app wrote has reached IndexedDB.
  Module.gadgelStorageSettled = function () { return !busy && !again; };
})();
