-- The application role reads and writes every host object.
GRANT USAGE ON SCHEMA brexo, brexo_fis, brexo_mat, brexo_ven, pkg_brexo, pkg_erro,
    pkg_inconsistencia_contabil TO brexo_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA brexo, brexo_fis, brexo_mat, brexo_ven
    TO brexo_user;
REVOKE ALL ON brexo.senha_papel FROM brexo_user;
-- Session rows are reached only through their views, which show each backend its own.
REVOKE ALL ON brexo.brexo_session_backend, brexo_fis.inconsistencia_contabilizacao_backend
    FROM brexo_user;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA brexo, brexo_fis, brexo_mat, brexo_ven TO brexo_user;
GRANT SELECT ON public.dual TO brexo_user;
