// The page's one Trusted Types policy: the only scripts it starts are its own worker and
// service worker, by their fixed names beside the page.
const SCRIPTS = ['worker.js', 'offline.js'];

const policy = window.trustedTypes?.createPolicy('pravik', {
  createScriptURL: (url) => {
    if (!SCRIPTS.includes(url))
      throw new TypeError('not a script of this page: ' + url);
    return url;
  },
});

export function scriptUrl(name) {
  return policy ? policy.createScriptURL(name) : name;
}
