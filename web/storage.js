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
      if (err) console.error('Storage: cannot read the saved files from IndexedDB (' + err + '); starting afresh');
      removeRunDependency('gadgel-storage');
    });
  });
  Module.gadgelSyncStorage = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.error('Storage: cannot write the saved files to IndexedDB (' + err + ')');
      if (again) { again = false; Module.gadgelSyncStorage(); }
    });
  };
  // True when everything the app wrote has reached IndexedDB.
  Module.gadgelStorageSettled = function () { return !busy && !again; };
})();
