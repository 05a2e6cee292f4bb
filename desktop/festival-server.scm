;; Settings for a festival server that the speech service's festival module
;; uses for Quillora: start it with
;;   festival --server /usr/share/doc/quillora/festival-server.scm
;;
;; festival's server listens on every network interface and runs whatever
;; Scheme a client sends, so only this computer may use it: clients whose
;; name is localhost, nobody else. festival matches the name that the
;; client's address resolves to, so also keep its port (1314) closed to
;; other computers (see the README).
(set! server_access_list '("localhost"))
(set! server_deny_list nil)
(set! server_passwd nil)

;; HTS voices (cmu_us_slt_arctic_hts) take their speed from the engine's
;; "-r" parameter and ignore Duration_Stretch, which is what the speech
;; service's rate setting changes: before each utterance the speed is set
;; from Duration_Stretch, so that the listening speeds work with them too.
(define (quillora_hts_speed utt)
  (let ((kept nil))
    (mapcar (lambda (param) (if (not (string-equal (car param) "-r")) (set! kept (cons param kept))))
            hts_engine_params)
    (set! hts_engine_params
          (cons (list "-r" (/ 1.0 (Parameter.get 'Duration_Stretch))) (reverse kept)))
    utt))
(set! hts_synth_pre_hooks (list quillora_hts_speed))
